#pragma once
// COM for the main thread, as a single-threaded apartment, for the life of the object.

class TarnComApartment
{
public:
    TarnComApartment();
    ~TarnComApartment();
    TarnComApartment(const TarnComApartment&) = delete;
    TarnComApartment& operator=(const TarnComApartment&) = delete;

    [[nodiscard]] bool initialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

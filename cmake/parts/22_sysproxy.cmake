# The desktop proxy backends beyond the first two: their shared snapshot and restore rule, and KDE Plasma.
target_sources(tarnvale_core PRIVATE
  src/core/system_proxy_snapshot.cpp
  src/core/system_proxy_snapshot.h
  src/core/system_proxy_kde.cpp
  src/core/system_proxy_kde.h
)

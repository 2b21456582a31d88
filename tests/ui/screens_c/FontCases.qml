import QtQuick
import QtTest
import Tarnvale

// Line names carry flags and other emoji: with the fonts the setup installs, the theme's fallback reaches a
// colour emoji font for them and Chinese text still finds its glyphs, so neither is drawn as boxes.
TestCase {
    name: "Fonts"

    function test_fallbackDrawsEmojiAndChinese_data() {
        return [
            { tag: "flag", text: "🇯🇵 东京 AnyTLS" },
            { tag: "emoji and figures", text: "🚀 香港 01 ⚡" }
        ];
    }
    function test_fallbackDrawsEmojiAndChinese(data) {
        for (const family of [TarnTokens.fontFamily, TarnTokens.monoFamily])
            compare(fixture.missingGlyphs(family, data.text), 0, family);
    }
}

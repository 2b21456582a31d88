pragma ComponentBehavior: Bound
pragma Singleton
import QtQuick
import Tarnvale

// The design tokens: colours, fonts, the text-field look and the icon font. Screens take every colour and
// font from here instead of writing literals.
QtObject {
    id: tokens

    // Colour scheme.
    readonly property color accent: "#FF0F766E"
    readonly property color textOnAccent: "#FFFFFFFF"
    readonly property color accentHover: "#FF115E59"
    readonly property color accentSoft: "#1A0F766E"
    readonly property color secondary: "#FF03DAC6"
    readonly property color textOnSecondary: "#FF000000"
    readonly property color error: "#FFB91C1C"
    readonly property color textOnError: "#FFFFFFFF"
    readonly property color amber: "#FFB45309"
    readonly property color surface: "#FFFAFAFA"
    readonly property color textOnSurface: "#FF111827"
    readonly property color pageBackground: "#FFFAFAFA"
    readonly property color white: "#FFFFFFFF"
    readonly property color divider: "#16111827"
    readonly property color faintBorder: "#0D111827"
    readonly property color text: "#FF111827"
    readonly property color textSecondary: "#FF4B5563"
    readonly property color textMuted: "#FF6B7280"
    readonly property color idleGrey: "#FFD6DCDA"
    readonly property color hoverTint: "#0A111827"
    readonly property color railHover: "#99E5E9E8"
    readonly property color track: "#FFF0F3F2"
    readonly property color trackHover: "#FFE5E9E8"
    readonly property color fieldFill: "#FFEFEFEF"

    // The text and figure families: the first of each of TarnFontSetup's lists that the system has.
    readonly property string fontFamily: TarnFontSetup.textFamily
    readonly property string monoFamily: TarnFontSetup.monoFamily

    // Sizes in this design are logical pixels and several are fractional (13.5, 11.5, 12.5), while
    // font.pixelSize only takes integers. Every size therefore goes through pt(): it converts logical
    // pixels to points at the primary screen's logical DPI, and Qt turns the point size back into the exact
    // fractional pixel size when it lays the text out.
    readonly property real logicalDpi: {
        const screens = Qt.application.screens;
        return screens.length > 0 && screens[0].logicalPixelDensity > 0
                ? screens[0].logicalPixelDensity * 25.4 : 96;
    }
    function pt(px: real): real {
        return px * 72 / logicalDpi;
    }

    // A translated text with its %1, %2, ... replaced by the values, all in one pass. Chained arg() calls
    // would take a "%1" or "%2" inside an inserted value (a line name like "a%2Fb", a server's text) for
    // the place of the next value.
    function fillIn(text: string, values: var): string {
        return text.replace(/%(\d+)/g, (match, n) => n >= 1 && n <= values.length ? String(values[n - 1]) : match);
    }

    // A font of the theme: size in logical pixels, CSS-style weight (400 regular, 500 medium, 600 semi-bold).
    function font(px: real, weight: int): font {
        return Qt.font({ family: fontFamily, pointSize: pt(px), weight: weight > 0 ? weight : 400 });
    }
    // The monospace figure style (each use sets its own size and colour).
    function mono(px: real, weight: int): font {
        return Qt.font({ family: monoFamily, pointSize: pt(px), weight: weight > 0 ? weight : 400 });
    }

    // Icons come from the embedded icon font; TarnIcon draws a name by its character
    // (TarnFontSetup.iconText).
    readonly property string iconFamily: TarnFontSetup.iconFamily
    function iconFontAt(px: real): font {
        return Qt.font({ family: iconFamily, pointSize: pt(px) });
    }
    component IconNames: QtObject {
        readonly property string connect: "bolt"
        readonly property string lines: "dns"
        readonly property string rules: "tune"
        readonly property string bridge: "alt_route"
        readonly property string account: "person_outline"
        readonly property string link: "link"
        readonly property string minimize: "minimize"
        readonly property string hideUp: "arrow_upward"
        readonly property string logout: "logout"
    }

    // TarnButton's variants: background, background while hovered, text and icon, border.
    readonly property var buttonVariants: ({
        "primary": { background: "#FF0F766E", hover: "#FF115E59", text: "#FFFFFFFF", border: "#00000000" },
        "secondary": { background: "#FFF0F3F2", hover: "#FFE5E9E8", text: "#FF111827", border: "#16111827" },
        "ghost": { background: "#00000000", hover: "#160F766E", text: "#FF0F766E", border: "#00000000" }
    })
    readonly property color rejectBackground: "#16B45309"
    readonly property color activeCardBorder: "#4D0F766E"

    // The text-field look (TarnTextField applies it).
    component FieldLook: QtObject {
        readonly property color fill: "#FFEFEFEF"
        readonly property real paddingH: 12
        readonly property real paddingV: 11
        readonly property real radius: 8
        readonly property real focusBorderWidth: 1.5
        readonly property real labelSize: 13
        readonly property color labelColor: "#FF4B5563"
        readonly property real hintSize: 13
        readonly property color hintColor: "#FF6B7280"
        readonly property real textSize: 14
    }

    readonly property IconNames icons: IconNames {}
    readonly property FieldLook field: FieldLook {}
}

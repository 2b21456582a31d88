import QtQuick
import Tarnvale

// The Connect screen's hero in the layout of the moment, wide or narrow. Only that one is made: the
// other would cost its items at start-up and, hidden, still be walked by the renderer in every frame
// while the clock ticks. (No bound components here: a Loader cannot make them in this Qt.)
Loader {
    id: hero

    required property bool compact
    required property bool connected
    required property bool connecting
    required property string statusText
    required property color stateColor
    required property color dotColor
    // The clock and the two rates.
    required property LiveFigures live
    required property bool bridgeOn
    required property bool lanShare
    required property bool globalMode
    required property int groupCount
    required property var entryLine
    // Null when there is no line at all.
    required property var exitLine
    required property string entryPing
    required property string exitPing

    signal mainTapped()
    signal navigate(int index)

    sourceComponent: compact ? compactHero : desktopHero

    Component {
        id: desktopHero
        ConnectHeroDesktop {
            objectName: "desktopHero"
            connected: hero.connected
            connecting: hero.connecting
            statusText: hero.statusText
            stateColor: hero.stateColor
            dotColor: hero.dotColor
            live: hero.live
            bridgeOn: hero.bridgeOn
            lanShare: hero.lanShare
            globalMode: hero.globalMode
            groupCount: hero.groupCount
            entryLine: hero.entryLine
            exitLine: hero.exitLine
            entryPing: hero.entryPing
            exitPing: hero.exitPing
            onMainTapped: hero.mainTapped()
            onNavigate: index => hero.navigate(index)
        }
    }
    Component {
        id: compactHero
        ConnectHeroCompact {
            objectName: "compactHero"
            connected: hero.connected
            connecting: hero.connecting
            statusText: hero.statusText
            stateColor: hero.stateColor
            dotColor: hero.dotColor
            live: hero.live
            bridgeOn: hero.bridgeOn
            lanShare: hero.lanShare
            globalMode: hero.globalMode
            groupCount: hero.groupCount
            entryLine: hero.entryLine
            exitLine: hero.exitLine
            entryPing: hero.entryPing
            exitPing: hero.exitPing
            onMainTapped: hero.mainTapped()
        }
    }
}

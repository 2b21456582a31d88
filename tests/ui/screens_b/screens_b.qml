import QtQuick

// Entry of the rules, bridge, account and TV screen tests; each file below is one test case.
Item {
    width: 1920
    height: 1080

    RulesScreenTest {}
    BridgeScreenTest {}
    AccountScreenTest {}
    TvShellScreenTest {}
}

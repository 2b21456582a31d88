import QtQuick

// Entry of the rules, bridge, account and TV screen tests; each file below is one test case.
Item {
    width: 1280
    height: 800

    RulesScreenTest {}
    BridgeScreenTest {}
    AccountScreenTest {}
    TvShellScreenTest {}
}

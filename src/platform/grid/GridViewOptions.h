#pragma once

// The buttons of a grid's navigator bar, in the order they stand.
enum class NavigatorButton {
    First,
    PriorPage,
    Prior,
    Next,
    NextPage,
    Last,
    Insert,
    Append,  // never shown
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh,
    SaveBookmark,
    GotoBookmark,
    Filter,
};
constexpr int kNavigatorButtonCount = int(NavigatorButton::Filter) + 1;

// What a table view shows and allows; the defaults are the grid's own.
struct GridViewOptions {
    bool navigatorVisible = false;
    bool infoPanelVisible = false;     // focused row number and row count, in the navigator
    bool filterRowVisible = false;     // one filter editor per column above the rows
    bool groupByBoxVisible = true;     // drop headers here to group
    bool goToNextCellOnEnter = false;
    bool indicatorVisible = false;     // row indicator column at the left edge
    bool filterCaseInsensitive = false;
    bool editing = true;               // cells edit in place (a read-only dataset never does)
    bool inserting = true;
    bool deleting = true;
};

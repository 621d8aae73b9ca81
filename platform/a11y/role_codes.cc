#include "platform/a11y/role_codes.h"

#include <atspi/atspi-constants.h>

#include <array>
#include <cstddef>

namespace morventa {
namespace {

struct RoleRow {
  AtspiRole role;
  int code;
};

// Scripts compare the focused object's role with these numbers
// (ROLE_SYSTEM_*): 9 window, 12 menu item, 34 list item, 42 editable text,
// 43 push button, 44 check box ... Roles they never had take the nearest
// kind a script would treat alike: a toggle button is pressed like a push
// button, a panel or filler is a pane, a heading or caption is static text.
// A role the program names itself reads as 8, with no role text.
constexpr RoleRow kRoleRows[] = {
    {ATSPI_ROLE_INVALID, 0},
    {ATSPI_ROLE_ACCELERATOR_LABEL, 41},
    {ATSPI_ROLE_ALERT, 8},
    {ATSPI_ROLE_ANIMATION, 54},
    {ATSPI_ROLE_ARROW, 40},
    {ATSPI_ROLE_CALENDAR, 24},
    {ATSPI_ROLE_CANVAS, 10},
    {ATSPI_ROLE_CHECK_BOX, 44},
    {ATSPI_ROLE_CHECK_MENU_ITEM, 12},
    {ATSPI_ROLE_COLOR_CHOOSER, 18},
    {ATSPI_ROLE_COLUMN_HEADER, 25},
    {ATSPI_ROLE_COMBO_BOX, 46},
    {ATSPI_ROLE_DATE_EDITOR, 42},
    {ATSPI_ROLE_DESKTOP_ICON, 34},
    {ATSPI_ROLE_DESKTOP_FRAME, 16},
    {ATSPI_ROLE_DIAL, 49},
    {ATSPI_ROLE_DIALOG, 18},
    {ATSPI_ROLE_DIRECTORY_PANE, 16},
    {ATSPI_ROLE_DRAWING_AREA, 10},
    {ATSPI_ROLE_FILE_CHOOSER, 18},
    {ATSPI_ROLE_FILLER, 16},
    {ATSPI_ROLE_FOCUS_TRAVERSABLE, 10},
    {ATSPI_ROLE_FONT_CHOOSER, 18},
    {ATSPI_ROLE_FRAME, 9},
    {ATSPI_ROLE_GLASS_PANE, 16},
    {ATSPI_ROLE_HTML_CONTAINER, 10},
    {ATSPI_ROLE_ICON, 40},
    {ATSPI_ROLE_IMAGE, 40},
    {ATSPI_ROLE_INTERNAL_FRAME, 9},
    {ATSPI_ROLE_LABEL, 41},
    {ATSPI_ROLE_LAYERED_PANE, 16},
    {ATSPI_ROLE_LIST, 33},
    {ATSPI_ROLE_LIST_ITEM, 34},
    {ATSPI_ROLE_MENU, 12},  // the item that opens a submenu
    {ATSPI_ROLE_MENU_BAR, 2},
    {ATSPI_ROLE_MENU_ITEM, 12},
    {ATSPI_ROLE_OPTION_PANE, 16},
    {ATSPI_ROLE_PAGE_TAB, 37},
    {ATSPI_ROLE_PAGE_TAB_LIST, 60},
    {ATSPI_ROLE_PANEL, 16},
    {ATSPI_ROLE_PASSWORD_TEXT, 42},
    {ATSPI_ROLE_POPUP_MENU, 11},
    {ATSPI_ROLE_PROGRESS_BAR, 48},
    {ATSPI_ROLE_PUSH_BUTTON, 43},
    {ATSPI_ROLE_RADIO_BUTTON, 45},
    {ATSPI_ROLE_RADIO_MENU_ITEM, 12},
    {ATSPI_ROLE_ROOT_PANE, 16},
    {ATSPI_ROLE_ROW_HEADER, 26},
    {ATSPI_ROLE_SCROLL_BAR, 3},
    {ATSPI_ROLE_SCROLL_PANE, 16},
    {ATSPI_ROLE_SEPARATOR, 21},
    {ATSPI_ROLE_SLIDER, 51},
    {ATSPI_ROLE_SPIN_BUTTON, 52},
    {ATSPI_ROLE_SPLIT_PANE, 16},
    {ATSPI_ROLE_STATUS_BAR, 23},
    {ATSPI_ROLE_TABLE, 24},
    {ATSPI_ROLE_TABLE_CELL, 29},
    {ATSPI_ROLE_TABLE_COLUMN_HEADER, 25},
    {ATSPI_ROLE_TABLE_ROW_HEADER, 26},
    {ATSPI_ROLE_TEAROFF_MENU_ITEM, 12},
    {ATSPI_ROLE_TERMINAL, 42},
    {ATSPI_ROLE_TEXT, 42},
    {ATSPI_ROLE_TOGGLE_BUTTON, 43},
    {ATSPI_ROLE_TOOL_BAR, 22},
    {ATSPI_ROLE_TOOL_TIP, 13},
    {ATSPI_ROLE_TREE, 35},
    {ATSPI_ROLE_TREE_TABLE, 35},
    {ATSPI_ROLE_UNKNOWN, 10},
    {ATSPI_ROLE_VIEWPORT, 16},
    {ATSPI_ROLE_WINDOW, 9},
    {ATSPI_ROLE_EXTENDED, 8},
    {ATSPI_ROLE_HEADER, 16},
    {ATSPI_ROLE_FOOTER, 16},
    {ATSPI_ROLE_PARAGRAPH, 41},
    {ATSPI_ROLE_RULER, 10},
    {ATSPI_ROLE_APPLICATION, 14},
    {ATSPI_ROLE_AUTOCOMPLETE, 46},
    {ATSPI_ROLE_EDITBAR, 42},
    {ATSPI_ROLE_EMBEDDED, 10},
    {ATSPI_ROLE_ENTRY, 42},
    {ATSPI_ROLE_CHART, 17},
    {ATSPI_ROLE_CAPTION, 41},
    {ATSPI_ROLE_DOCUMENT_FRAME, 15},
    {ATSPI_ROLE_HEADING, 41},
    {ATSPI_ROLE_PAGE, 38},
    {ATSPI_ROLE_SECTION, 20},
    {ATSPI_ROLE_REDUNDANT_OBJECT, 10},
    {ATSPI_ROLE_FORM, 20},
    {ATSPI_ROLE_LINK, 30},
    {ATSPI_ROLE_INPUT_METHOD_WINDOW, 9},
    {ATSPI_ROLE_TABLE_ROW, 28},
    {ATSPI_ROLE_TREE_ITEM, 36},
    {ATSPI_ROLE_DOCUMENT_SPREADSHEET, 15},
    {ATSPI_ROLE_DOCUMENT_PRESENTATION, 15},
    {ATSPI_ROLE_DOCUMENT_TEXT, 15},
    {ATSPI_ROLE_DOCUMENT_WEB, 15},
    {ATSPI_ROLE_DOCUMENT_EMAIL, 15},
    {ATSPI_ROLE_COMMENT, 20},
    {ATSPI_ROLE_LIST_BOX, 33},
    {ATSPI_ROLE_GROUPING, 20},
    {ATSPI_ROLE_IMAGE_MAP, 40},
    {ATSPI_ROLE_NOTIFICATION, 8},
    {ATSPI_ROLE_INFO_BAR, 23},
    {ATSPI_ROLE_LEVEL_BAR, 48},
    {ATSPI_ROLE_TITLE_BAR, 1},
    {ATSPI_ROLE_BLOCK_QUOTE, 20},
    {ATSPI_ROLE_AUDIO, 5},
    {ATSPI_ROLE_VIDEO, 54},
    {ATSPI_ROLE_DEFINITION, 41},
    {ATSPI_ROLE_ARTICLE, 15},
    {ATSPI_ROLE_LANDMARK, 20},
    {ATSPI_ROLE_LOG, 20},
    {ATSPI_ROLE_MARQUEE, 54},
    {ATSPI_ROLE_MATH, 55},
    {ATSPI_ROLE_RATING, 51},
    {ATSPI_ROLE_TIMER, 61},
    {ATSPI_ROLE_STATIC, 41},
    {ATSPI_ROLE_MATH_FRACTION, 55},
    {ATSPI_ROLE_MATH_ROOT, 55},
    {ATSPI_ROLE_SUBSCRIPT, 41},
    {ATSPI_ROLE_SUPERSCRIPT, 41},
    {ATSPI_ROLE_DESCRIPTION_LIST, 33},
    {ATSPI_ROLE_DESCRIPTION_TERM, 34},
    {ATSPI_ROLE_DESCRIPTION_VALUE, 34},
    {ATSPI_ROLE_FOOTNOTE, 41},
    {ATSPI_ROLE_CONTENT_DELETION, 20},
    {ATSPI_ROLE_CONTENT_INSERTION, 20},
    {ATSPI_ROLE_MARK, 41},
    {ATSPI_ROLE_SUGGESTION, 20},
    {ATSPI_ROLE_PUSH_BUTTON_MENU, 57},
};

// One row for every role, in the library's order, so that a role is its
// row's index.
constexpr bool RowsFollowRoles() {
  for (size_t i = 0; i < std::size(kRoleRows); ++i) {
    if (static_cast<size_t>(kRoleRows[i].role) != i) return false;
  }
  return std::size(kRoleRows) == ATSPI_ROLE_LAST_DEFINED;
}
static_assert(RowsFollowRoles(), "a row for every AT-SPI role, in order");

}  // namespace

int RoleCodeOf(int atspi_role) {
  // A role newer than this table is at least somewhere a program draws.
  if (atspi_role < 0 || static_cast<size_t>(atspi_role) >= std::size(kRoleRows)) return 10;
  return kRoleRows[atspi_role].code;
}

}  // namespace morventa

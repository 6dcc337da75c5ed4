#include "resources/resources.h"

#include "platform/window/window.h"
#include "resources/product.h"

#include <array>

namespace resources {

namespace {

using platform::ControlClass;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::MenuItemTemplate;
using platform::MenuPopupTemplate;
using platform::MenuTemplate;
using namespace platform; // the style constants

constexpr std::uint32_t Child = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t Label = Child | WS_GROUP | SS_LEFT;
constexpr std::uint32_t DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr const char* DialogFontFace = "MS Sans Serif";
constexpr int DialogFontPoints = 8;

// --- Main window ------------------------------------------------------------------------------

constexpr std::uint32_t KeysEdit = Child | ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_DISABLED | WS_TABSTOP;
constexpr std::uint32_t NumberEdit = Child | ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED | WS_TABSTOP;
constexpr std::uint32_t ValueEdit = Child | ES_RIGHT | ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED | WS_TABSTOP;

constexpr const char* RowNameTexts[5] = {"名称 1", "名称 2", "名称 3", "名称 4", "名称 5"};
constexpr const char* RowUnitsTexts[5] = {"单位 1", "单位 2", "单位 3", "单位 4", "单位 5"};

constexpr std::array<ControlTemplate, 38> BuildMainControls()
{
    std::array<ControlTemplate, 38> controls = {{
        {SpectrumFrame, ControlClass::Static, {7, 47, 128, 115}, Child | SS_BLACKFRAME, 0, ""},
        {StartStopButton, ControlClass::Button, {180, 16, 50, 15}, Child | BS_PUSHBUTTON | WS_TABSTOP, 0, "&Start"},
        {DeviceList,
         ControlClass::ComboBox,
         {7, 19, 95, 72},
         Child | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP,
         0,
         ""},
        {IDC_STATIC, ControlClass::Static, {7, 8, 49, 10}, Label, 0, "声卡设备"},
        {IDC_STATIC, ControlClass::Static, {140, 37, 111, 10}, Label, 0, "DTMF 已确认编码 (actual)"},
        {ActualEdit, ControlClass::Edit, {140, 47, 115, 38}, KeysEdit, 0, ""},
        {ThresholdEdit, ControlClass::Edit, {107, 19, 33, 12}, NumberEdit, WS_EX_RIGHT, ""},
        {IDC_STATIC, ControlClass::Static, {107, 8, 36, 10}, Label, 0, "阈值"},
        {ThresholdScroll, ControlClass::ScrollBar, {143, 14, 13, 19}, Child | SBS_VERT, 0, ""},
        {DecodedEdit, ControlClass::Edit, {140, 97, 115, 38}, KeysEdit, 0, ""},
        {IDC_STATIC, ControlClass::Static, {140, 88, 110, 10}, Label, 0, "DTMF 已确认编码 (解码)"},
        {DecoderWindowEdit, ControlClass::Edit, {140, 150, 116, 12}, NumberEdit, WS_EX_RIGHT, ""},
        {IDC_STATIC, ControlClass::Static, {140, 140, 116, 10}, Label, 0, "译码器窗口"},
        {HistoryList,
         ControlClass::ListBox,
         {260, 19, 116, 70},
         Child | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
         0,
         ""},
        {IDC_STATIC, ControlClass::Static, {260, 9, 113, 10}, Label, 0, "译码器历史纪录"},
        {IDC_STATIC, ControlClass::Static, {7, 36, 123, 10}, Label, 0, "波普"},
    }};
    // Rows of name label, units label and value edit; labels at y = 94 + 14 (n - 1), the edit 2 higher.
    for (std::size_t row = 0; row < 5; ++row) {
        const int labelY = 94 + 14 * static_cast<int>(row);
        const ParameterRowIds& ids = MainWindowParameterRows[row];
        controls[16 + 3 * row] = {ids.nameLabelId,  ControlClass::Static, {258, labelY, 56, 11}, Label, 0,
                                  RowNameTexts[row]};
        controls[17 + 3 * row] = {ids.unitsLabelId,  ControlClass::Static, {350, labelY, 26, 11}, Label, 0,
                                  RowUnitsTexts[row]};
        controls[18 + 3 * row] = {ids.valueEditId, ControlClass::Edit, {315, labelY - 2, 32, 12}, ValueEdit, 0, ""};
    }
    // Below all of them, across the window.
    controls[31] = {StatusText, ControlClass::Static, {7, 168, 369, 10}, Label, 0, ""};
    // The status strip, two rows below the status line.
    controls[32] = {InputStateText, ControlClass::Static, {7, 180, 100, 10}, Label, 0, ""};
    controls[33] = {LevelText, ControlClass::Static, {110, 180, 170, 10}, Label, 0, ""};
    controls[34] = {DroppedText, ControlClass::Static, {283, 180, 93, 10}, Label, 0, ""};
    controls[35] = {LastFrameText, ControlClass::Static, {7, 192, 150, 10}, Label, 0, ""};
    controls[36] = {LogSummaryText, ControlClass::Static, {160, 192, 216, 10}, Label, 0, ""};
    // The spectrum's axes, in the rows between the frame and the status line.
    controls[37] = {SpectrumAxis, ControlClass::Static, {7, 162, 128, 6}, Child | SS_OWNERDRAW, 0, ""};
    return controls;
}

constexpr std::array<ControlTemplate, 38> MainControls = BuildMainControls();

constexpr MenuItemTemplate FileItems[] = {{ExitCommand, "退出(&x)"}};
constexpr MenuItemTemplate ToolsItems[] = {{ParametersCommand, "参数(&P)..."}, {LimitsCommand, "限值(&L)..."}};
constexpr MenuItemTemplate HelpItems[] = {{AboutCommand, "关于(&A) " KORVALE_PRODUCT}};
constexpr MenuPopupTemplate MainMenuPopups[] = {
    {"文件(&F)", FileItems},
    {"工具(&T)", ToolsItems},
    {"帮助(&H)", HelpItems},
};

// --- About box --------------------------------------------------------------------------------

constexpr ControlTemplate AboutControls[] = {
    {IDOK, ControlClass::Button, {129, 109, 50, 14}, Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "确定"},
    {IDC_STATIC,
     ControlClass::Static,
     {7, 7, 172, 27},
     Child | SS_CENTER | WS_GROUP,
     0,
     KORVALE_PRODUCT " v" KORVALE_VERSION "\nDecodes DTMF telemetry from a sound-card input"},
    {IDC_STATIC,
     ControlClass::Static,
     {7, 39, 172, 68},
     Child | SS_CENTER | WS_GROUP,
     0,
     "Version " KORVALE_VERSION
     "\n\nShows the live spectrum, the keys heard and the telemetry values, and logs every frame to a "
     "daily CSV file in UTC.\n\nCopyright © 2026 Brellmoor"},
};

// --- Parameters dialog ------------------------------------------------------------------------

constexpr std::uint32_t TextEdit = Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr std::uint32_t NumberTextEdit = TextEdit | ES_RIGHT;
constexpr std::uint32_t ParameterLabel = Child | WS_GROUP;

constexpr const char* RowLabelTexts[5] = {"参数 1", "参数 2", "参数 3", "参数 4", "参数 5"};

// y of the nine controls of each row: row label, then label and edit of name, offset,
// multiplier and units.
constexpr int ParameterRowY[5][9] = {
    {28, 42, 39, 42, 39, 42, 39, 42, 39},          {58, 71, 71, 71, 71, 73, 70, 73, 70},
    {87, 100, 100, 100, 100, 102, 98, 102, 98},    {116, 130, 129, 130, 129, 132, 127, 132, 127},
    {146, 159, 159, 159, 159, 161, 158, 161, 158},
};

struct FieldLayout {
    const char* label;
    int labelX;
    int labelWidth;
    int editX;
    int editWidth;
    std::uint32_t editStyle;
};

constexpr FieldLayout ParameterFields[4] = {
    {"名称", 7, 20, 34, 70, TextEdit},
    {"偏移量", 108, 30, 136, 37, NumberTextEdit},
    {"乘数", 182, 28, 212, 37, NumberTextEdit},
    {"单位", 256, 18, 277, 37, TextEdit},
};

constexpr std::array<ControlTemplate, 49> BuildParametersControls()
{
    std::array<ControlTemplate, 49> controls{};
    controls[0] = {IDOK, ControlClass::Button, {324, 7, 50, 14}, Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "确定"};
    controls[1] = {IDCANCEL, ControlClass::Button, {324, 24, 50, 14}, Child | BS_PUSHBUTTON | WS_TABSTOP, 0, "取消"};
    for (std::size_t row = 0; row < 5; ++row) {
        const int* y = ParameterRowY[row];
        const std::size_t first = 2 + 9 * row;
        controls[first] = {IDC_STATIC, ControlClass::Static, {7, y[0], 45, 10}, ParameterLabel, 0, RowLabelTexts[row]};
        for (std::size_t field = 0; field < 4; ++field) {
            const FieldLayout& layout = ParameterFields[field];
            const int editId = FirstParameterEdit + 4 * static_cast<int>(row) + static_cast<int>(field);
            controls[first + 1 + 2 * field] = {IDC_STATIC,
                                               ControlClass::Static,
                                               {layout.labelX, y[1 + 2 * field], layout.labelWidth, 10},
                                               ParameterLabel,
                                               0,
                                               layout.label};
            controls[first + 2 + 2 * field] = {
                editId, ControlClass::Edit, {layout.editX, y[2 + 2 * field], layout.editWidth, 12}, layout.editStyle, 0,
                ""};
        }
    }
    controls[47] = {IDC_STATIC, ControlClass::Static, {7, 8, 139, 10}, ParameterLabel, 0, "参数的个数用于解码和显示"};
    controls[48] = {NumParametersEdit, ControlClass::Edit, {120, 7, 37, 12}, NumberTextEdit, 0, ""};
    return controls;
}

constexpr std::array<ControlTemplate, 49> ParametersControls = BuildParametersControls();

// --- Limits dialog ----------------------------------------------------------------------------

// Columns of the limit rows: the parameter's name, then the low, high and deadband edits.
constexpr int LimitNameX = 7;
constexpr int LimitNameWidth = 56;
constexpr int LimitEditX[3] = {66, 110, 154};
constexpr int LimitEditWidth = 40;
constexpr const char* LimitColumnTexts[3] = {"下限", "上限", "死区"};

// Row n's edits at y = 22 + 16 (n - 1), its name 2 lower.
constexpr int LimitRowY(std::size_t row) { return 22 + 16 * static_cast<int>(row); }

constexpr std::array<ControlTemplate, 28> BuildLimitsControls()
{
    std::array<ControlTemplate, 28> controls{};
    controls[0] = {IDOK, ControlClass::Button, {204, 7, 50, 14}, Child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "确定"};
    controls[1] = {IDCANCEL, ControlClass::Button, {204, 24, 50, 14}, Child | BS_PUSHBUTTON | WS_TABSTOP, 0, "取消"};
    controls[2] = {IDC_STATIC, ControlClass::Static, {LimitNameX, 8, LimitNameWidth, 10}, ParameterLabel, 0, "参数"};
    for (std::size_t column = 0; column < 3; ++column)
        controls[3 + column] = {
            IDC_STATIC, ControlClass::Static,    {LimitEditX[column], 8, LimitEditWidth, 10}, ParameterLabel,
            0,          LimitColumnTexts[column]};
    for (std::size_t row = 0; row < 5; ++row) {
        const int first = FirstLimitControl + 4 * static_cast<int>(row);
        const int y = LimitRowY(row);
        controls[6 + 4 * row] = {first, ControlClass::Static, {LimitNameX, y + 2, LimitNameWidth, 10}, ParameterLabel,
                                 0,     RowLabelTexts[row]};
        for (std::size_t column = 0; column < 3; ++column)
            controls[7 + 4 * row + column] = {first + 1 + static_cast<int>(column),
                                              ControlClass::Edit,
                                              {LimitEditX[column], y, LimitEditWidth, 12},
                                              NumberTextEdit,
                                              0,
                                              ""};
    }
    controls[26] = {IDC_STATIC, ControlClass::Static, {7, 106, 143, 10}, ParameterLabel, 0, "静默时间 (分钟)"};
    controls[27] = {SilenceMinutesEdit, ControlClass::Edit, {154, 104, 40, 12}, NumberTextEdit, 0, ""};
    return controls;
}

constexpr std::array<ControlTemplate, 28> LimitsControls = BuildLimitsControls();

} // namespace

const DialogTemplate MainDialogTemplate = {MainDialog,       true,           DialogStyle,      0,
                                           {0, 0, 383, 205}, DialogFontFace, DialogFontPoints, MainMenu,
                                           KORVALE_PRODUCT,  MainControls};

const DialogTemplate AboutDialogTemplate = {
    AboutDialog,  false, DialogStyle, 0, {0, 0, 186, 130}, DialogFontFace, DialogFontPoints, 0, "关于 " KORVALE_PRODUCT,
    AboutControls};

const DialogTemplate ParametersDialogTemplate = {ParametersDialog,
                                                 false,
                                                 DialogStyle,
                                                 0,
                                                 {0, 0, 381, 178},
                                                 DialogFontFace,
                                                 DialogFontPoints,
                                                 0,
                                                 KORVALE_PRODUCT " 参数",
                                                 ParametersControls};

const DialogTemplate LimitsDialogTemplate = {LimitsDialog,
                                             false,
                                             DialogStyle,
                                             0,
                                             {0, 0, 261, 124},
                                             DialogFontFace,
                                             DialogFontPoints,
                                             0,
                                             KORVALE_PRODUCT " 限值",
                                             LimitsControls};

const MenuTemplate MainMenuTemplate = {MainMenu, MainMenuPopups};

const platform::ResourceTable& KorvaleResources()
{
    static const DialogTemplate* const dialogs[] = {&MainDialogTemplate, &AboutDialogTemplate,
                                                    &ParametersDialogTemplate, &LimitsDialogTemplate};
    static const MenuTemplate* const menus[] = {&MainMenuTemplate};
    static const platform::ResourceTable table{dialogs, menus};
    return table;
}

} // namespace resources

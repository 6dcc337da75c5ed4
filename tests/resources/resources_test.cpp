#include "resources/resources.h"

#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;

std::vector<int> IdsInOrder(const DialogTemplate& dialog)
{
    std::vector<int> ids;
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id != IDC_STATIC)
            ids.push_back(control.id);
    }
    return ids;
}

const ControlTemplate& Control(const DialogTemplate& dialog, int id)
{
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == id)
            return control;
    }
    ADD_FAILURE() << "no control " << id;
    static const ControlTemplate none{};
    return none;
}

std::vector<std::string> LabelTexts(const DialogTemplate& dialog)
{
    std::vector<std::string> texts;
    for (const ControlTemplate& control : dialog.controls) {
        if (control.id == IDC_STATIC)
            texts.emplace_back(control.text);
    }
    return texts;
}

TEST(Resources, TheTableFindsEveryTemplate)
{
    const ResourceTable& table = resources::KorvaleResources();
    EXPECT_EQ(FindDialogTemplate(table, 103), &resources::MainDialogTemplate);
    EXPECT_EQ(FindDialogTemplate(table, 104), &resources::AboutDialogTemplate);
    EXPECT_EQ(FindDialogTemplate(table, 105), &resources::ParametersDialogTemplate);
    EXPECT_EQ(FindDialogTemplate(table, 106), &resources::LimitsDialogTemplate);
    EXPECT_EQ(FindDialogTemplate(table, 102), nullptr);
    EXPECT_EQ(FindMenuTemplate(table, 102), &resources::MainMenuTemplate);
}

TEST(Resources, DialogsAreFixedModalFramesInTheDialogFont)
{
    struct Case {
        const DialogTemplate* dialog;
        DialogRect rect;
        int menu;
        const char* caption;
        bool extended;
    };
    const Case cases[] = {
        {&resources::MainDialogTemplate, {0, 0, 383, 205}, 102, "KORVALE", true},
        {&resources::AboutDialogTemplate, {0, 0, 186, 130}, 0, "关于 KORVALE", false},
        {&resources::ParametersDialogTemplate, {0, 0, 381, 178}, 0, "KORVALE 参数", false},
        {&resources::LimitsDialogTemplate, {0, 0, 261, 124}, 0, "KORVALE 限值", false},
    };
    for (const Case& c : cases) {
        const DialogTemplate& dialog = *c.dialog;
        SCOPED_TRACE(dialog.id);
        EXPECT_EQ(dialog.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
        EXPECT_EQ(dialog.exStyle, 0u);
        EXPECT_EQ(dialog.rect.x, c.rect.x);
        EXPECT_EQ(dialog.rect.width, c.rect.width);
        EXPECT_EQ(dialog.rect.height, c.rect.height);
        EXPECT_STREQ(dialog.fontFace, "MS Sans Serif");
        EXPECT_EQ(dialog.fontPointSize, 8);
        EXPECT_EQ(dialog.menuId, c.menu);
        EXPECT_STREQ(dialog.caption, c.caption);
        EXPECT_EQ(dialog.extended, c.extended);
        std::set<int> ids;
        for (const ControlTemplate& control : dialog.controls) {
            EXPECT_NE(control.style & WS_CHILD, 0u);
            EXPECT_NE(control.style & WS_VISIBLE, 0u);
            EXPECT_LE(control.rect.x + control.rect.width, dialog.rect.width) << control.id;
            EXPECT_LE(control.rect.y + control.rect.height, dialog.rect.height) << control.id;
            if (control.id != IDC_STATIC) {
                EXPECT_TRUE(ids.insert(control.id).second) << "duplicate " << control.id;
            }
        }
    }
}

TEST(Resources, MainWindowControlsInTabOrder)
{
    const DialogTemplate& main = resources::MainDialogTemplate;
    EXPECT_EQ(main.controls.size(), 38u);
    EXPECT_EQ(IdsInOrder(main), (std::vector<int>{1001, 1003, 1004, 1006, 1008, 1011, 1007, 1015, 1017, 1019, 1021,
                                                  1020, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1034,
                                                  1035, 1036, 1040, 1050, 1051, 1052, 1053, 1054, 1042}));
    EXPECT_EQ(LabelTexts(main),
              (std::vector<std::string>{"声卡设备", "DTMF 已确认编码 (actual)", "阈值", "DTMF 已确认编码 (解码)",
                                        "译码器窗口", "译码器历史纪录", "波普"}));
    EXPECT_EQ(Control(main, 1001).style & SS_TYPEMASK, SS_BLACKFRAME);
    EXPECT_EQ(Control(main, 1042).style & SS_TYPEMASK, SS_OWNERDRAW); // the spectrum's axes, drawn alone
    EXPECT_STREQ(Control(main, 1003).text, "&Start");
    EXPECT_EQ(Control(main, 1004).style & (CBS_TYPEMASK | CBS_SORT), CBS_DROPDOWNLIST | CBS_SORT);
    EXPECT_EQ(Control(main, 1004).rect.height, 72);
    EXPECT_NE(Control(main, 1006).style & (ES_MULTILINE | ES_AUTOVSCROLL | WS_DISABLED), 0u);
    EXPECT_EQ(Control(main, 1008).exStyle, WS_EX_RIGHT);
    EXPECT_EQ(Control(main, 1015).exStyle, WS_EX_RIGHT);
    EXPECT_EQ(Control(main, 1011).controlClass, ControlClass::ScrollBar);
    EXPECT_EQ(Control(main, 1011).style & SBS_VERT, SBS_VERT);
    EXPECT_EQ(Control(main, 1017).style & (LBS_NOTIFY | LBS_NOINTEGRALHEIGHT), LBS_NOTIFY | LBS_NOINTEGRALHEIGHT);
    const char* const names[] = {"名称 1", "名称 2", "名称 3", "名称 4", "名称 5"};
    const char* const units[] = {"单位 1", "单位 2", "单位 3", "单位 4", "单位 5"};
    for (int row = 0; row < 5; ++row) {
        const resources::ParameterRowIds& ids = resources::MainWindowParameterRows[row];
        const int y = 94 + 14 * row;
        const ControlTemplate& name = Control(main, ids.nameLabelId);
        const ControlTemplate& unit = Control(main, ids.unitsLabelId);
        const ControlTemplate& value = Control(main, ids.valueEditId);
        EXPECT_EQ(name.rect.x, 258);
        EXPECT_EQ(name.rect.y, y);
        EXPECT_EQ(name.rect.width, 56);
        EXPECT_EQ(unit.rect.x, 350);
        EXPECT_EQ(unit.rect.y, y);
        EXPECT_EQ(unit.rect.width, 26);
        EXPECT_EQ(value.rect.x, 315);
        EXPECT_EQ(value.rect.y, y - 2);
        EXPECT_EQ(value.rect.width, 32);
        EXPECT_EQ(value.rect.height, 12);
        EXPECT_NE(value.style & ES_RIGHT, 0u);
        EXPECT_NE(value.style & WS_DISABLED, 0u);
        EXPECT_STREQ(name.text, names[row]);
        EXPECT_STREQ(unit.text, units[row]);
    }
}

// The status line follows the design's controls, below every one of them, across the window; it
// starts empty.
TEST(Resources, TheStatusLineLiesBelowTheMainWindowsControls)
{
    const DialogTemplate& main = resources::MainDialogTemplate;
    const ControlTemplate& status = main.controls[31];
    EXPECT_EQ(status.id, resources::StatusText);
    EXPECT_EQ(status.controlClass, ControlClass::Static);
    EXPECT_EQ(status.style, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT);
    EXPECT_STREQ(status.text, "");
    for (const ControlTemplate& control : main.controls.first(31)) {
        const int bottom = control.rect.y
            + (control.controlClass == ControlClass::ComboBox ? 12 : control.rect.height); // closed, not dropped
        EXPECT_LT(bottom, status.rect.y) << control.id;
    }
    EXPECT_EQ(status.rect.x, 7);
    EXPECT_EQ(status.rect.x + status.rect.width, main.rect.width - 7);
}

// The status strip's fields are read-only labels, empty at first, in rows below the status
// line, inside the window and clear of one another.
TEST(Resources, TheStatusStripLiesBelowTheStatusLineInRowsOfItsOwn)
{
    const DialogTemplate& main = resources::MainDialogTemplate;
    const ControlTemplate& status = Control(main, resources::StatusText);
    const int fields[] = {resources::InputStateText, resources::LevelText, resources::DroppedText,
                          resources::LastFrameText, resources::LogSummaryText};
    for (const int id : fields) {
        const ControlTemplate& field = Control(main, id);
        EXPECT_EQ(field.controlClass, ControlClass::Static) << id;
        EXPECT_EQ(field.style, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT) << id;
        EXPECT_STREQ(field.text, "") << id;
        EXPECT_GE(field.rect.y, status.rect.y + status.rect.height) << id;
        EXPECT_GE(field.rect.x, 7) << id;
        EXPECT_LE(field.rect.x + field.rect.width, main.rect.width - 7) << id;
        EXPECT_LE(field.rect.y + field.rect.height, main.rect.height) << id;
        for (const int other : fields) {
            const ControlTemplate& next = Control(main, other);
            const bool apart = other == id || field.rect.x + field.rect.width <= next.rect.x
                || next.rect.x + next.rect.width <= field.rect.x || field.rect.y + field.rect.height <= next.rect.y
                || next.rect.y + next.rect.height <= field.rect.y;
            EXPECT_TRUE(apart) << id << " and " << other;
        }
    }
}

TEST(Resources, TheMenuHasThreePopupsAndToolsHoldsParametersThenLimits)
{
    const MenuTemplate& menu = resources::MainMenuTemplate;
    ASSERT_EQ(menu.popups.size(), 3u);
    const char* const popups[] = {"文件(&F)", "工具(&T)", "帮助(&H)"};
    const std::vector<std::vector<MenuItemTemplate>> items = {
        {{40003, "退出(&x)"}}, {{40004, "参数(&P)..."}, {40005, "限值(&L)..."}}, {{40001, "关于(&A) KORVALE"}}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(menu.popups[i].text, popups[i]);
        ASSERT_EQ(menu.popups[i].items.size(), items[i].size());
        for (std::size_t j = 0; j < items[i].size(); ++j) {
            EXPECT_EQ(menu.popups[i].items[j].commandId, items[i][j].commandId);
            EXPECT_STREQ(menu.popups[i].items[j].text, items[i][j].text);
        }
    }
    EXPECT_EQ(resources::LimitsCommand, 40005);
}

TEST(Resources, TheAboutBoxShowsNameAndVersionFirst)
{
    const DialogTemplate& about = resources::AboutDialogTemplate;
    ASSERT_EQ(about.controls.size(), 3u);
    EXPECT_EQ(about.controls[0].id, IDOK);
    EXPECT_EQ(about.controls[0].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_STREQ(about.controls[0].text, "确定");
    EXPECT_EQ(std::string(about.controls[1].text).rfind("KORVALE v1.1", 0), 0u);
    EXPECT_EQ(about.controls[1].style & SS_TYPEMASK, SS_CENTER);
    EXPECT_NE(std::string(about.controls[2].text).find("Copyright"), std::string::npos);
}

TEST(Resources, ParametersDialogRowsAndTabOrder)
{
    const DialogTemplate& dialog = resources::ParametersDialogTemplate;
    ASSERT_EQ(dialog.controls.size(), 49u);
    std::vector<int> expected = {IDOK, IDCANCEL};
    for (int id = 1018; id <= 1038; ++id)
        expected.push_back(id);
    EXPECT_EQ(IdsInOrder(dialog), expected);
    EXPECT_STREQ(Control(dialog, IDOK).text, "确定");
    EXPECT_STREQ(Control(dialog, IDCANCEL).text, "取消");
    EXPECT_EQ(Control(dialog, IDCANCEL).style & BS_TYPEMASK, BS_PUSHBUTTON);
    const int editY[5][4] = {
        {39, 39, 39, 39}, {71, 71, 70, 70}, {100, 100, 98, 98}, {129, 129, 127, 127}, {159, 159, 158, 158}};
    const int editX[4] = {34, 136, 212, 277};
    const int editWidth[4] = {70, 37, 37, 37};
    for (int row = 0; row < 5; ++row) {
        for (int field = 0; field < 4; ++field) {
            const ControlTemplate& edit = Control(dialog, 1018 + 4 * row + field);
            SCOPED_TRACE(edit.id);
            EXPECT_EQ(edit.controlClass, ControlClass::Edit);
            EXPECT_EQ(edit.rect.x, editX[field]);
            EXPECT_EQ(edit.rect.y, editY[row][field]);
            EXPECT_EQ(edit.rect.width, editWidth[field]);
            EXPECT_EQ(edit.rect.height, 12);
            EXPECT_EQ((edit.style & ES_RIGHT) != 0, field == 1 || field == 2);
            EXPECT_EQ(edit.style,
                      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (edit.style & ES_RIGHT));
        }
    }
    const ControlTemplate& count = Control(dialog, resources::NumParametersEdit);
    EXPECT_EQ(count.rect.x, 120);
    EXPECT_NE(count.style & ES_RIGHT, 0u);
    const std::vector<std::string> labels = LabelTexts(dialog);
    ASSERT_EQ(labels.size(), 26u);
    EXPECT_EQ(labels[0], "参数 1");
    EXPECT_EQ(labels[1], "名称");
    EXPECT_EQ(labels[2], "偏移量");
    EXPECT_EQ(labels[3], "乘数");
    EXPECT_EQ(labels[4], "单位");
    EXPECT_EQ(labels[20], "参数 5");
    EXPECT_EQ(labels[25], "参数的个数用于解码和显示");
}

// OK, Cancel, then per parameter its name and its low, high and deadband edits side by side,
// each row below the one before, then the silence time.
TEST(Resources, LimitsDialogRowsAndTabOrder)
{
    const DialogTemplate& dialog = resources::LimitsDialogTemplate;
    std::vector<int> expected = {IDOK, IDCANCEL};
    for (int id = 1101; id <= 1121; ++id)
        expected.push_back(id);
    EXPECT_EQ(IdsInOrder(dialog), expected);
    EXPECT_EQ(Control(dialog, IDOK).style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(Control(dialog, IDCANCEL).style & BS_TYPEMASK, BS_PUSHBUTTON);
    for (int row = 0; row < 5; ++row) {
        const ControlTemplate& name = Control(dialog, resources::FirstLimitControl + 4 * row);
        EXPECT_EQ(name.controlClass, ControlClass::Static);
        EXPECT_EQ(name.rect.y, 24 + 16 * row);
        int right = name.rect.x + name.rect.width;
        for (int field = 1; field <= 3; ++field) {
            const ControlTemplate& edit = Control(dialog, resources::FirstLimitControl + 4 * row + field);
            SCOPED_TRACE(edit.id);
            EXPECT_EQ(edit.controlClass, ControlClass::Edit);
            EXPECT_GT(edit.rect.x, right);
            EXPECT_EQ(edit.rect.y, 22 + 16 * row);
            EXPECT_EQ(edit.rect.height, 12);
            EXPECT_EQ(edit.style, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT);
            right = edit.rect.x + edit.rect.width;
        }
        EXPECT_LT(right, Control(dialog, IDOK).rect.x);
    }
    const ControlTemplate& silence = Control(dialog, resources::SilenceMinutesEdit);
    EXPECT_GT(silence.rect.y, 22 + 16 * 4 + 12);
    EXPECT_NE(silence.style & ES_RIGHT, 0u);
    EXPECT_EQ(LabelTexts(dialog), (std::vector<std::string>{"参数", "下限", "上限", "死区", "静默时间 (分钟)"}));
}

} // namespace

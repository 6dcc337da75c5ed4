// The templates' texts on real widgets in both languages: the originals, and English from the
// embedded translation, in the same boxes.
#include "platform/window/qt/qt_dialog.h"
#include "platform/window/qt/translation.h"
#include "resources/resources.h"
#include "support/required_component.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using platform::qt::DialogText;
using platform::qt::MenuText;
using platform::qt::QtDialog;
using platform::qt::TemplateTranslation;

std::intptr_t Ignore(WindowHandle, std::uint32_t, WParam, LParam) { return 0; }

const char* Name(Language language) { return language == Language::Chinese ? "Chinese" : "English"; }

// Every pop-up's text followed by its items' texts.
QStringList MenuTexts(QtDialog& dialog)
{
    QStringList texts;
    const auto* bar = dialog.widget().findChild<QMenuBar*>();
    for (const QAction* popup : bar != nullptr ? bar->actions() : QList<QAction*>{}) {
        texts << popup->text();
        for (const QAction* item : popup->menu()->actions())
            texts << item->text();
    }
    return texts;
}

QStringList LabelTexts(QtDialog& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.clientArea().findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        texts << label->text();
    return texts;
}

QString ButtonText(QtDialog& dialog, int id) { return static_cast<QPushButton*>(dialog.itemWidget(id))->text(); }

QStringList Rows(const char* nameFormat, const char* unitsFormat)
{
    QStringList texts;
    for (int row = 1; row <= 5; ++row)
        texts << QString::fromUtf8(nameFormat).arg(row) << QString::fromUtf8(unitsFormat).arg(row);
    return texts;
}

// The status line and the status strip's five fields, each empty in the template.
QStringList StatusLines() { return QStringList{"", "", "", "", "", ""}; }

TEST(TemplateTexts, TheMainWindowShowsTheOriginalsOrEnglish)
{
    const struct {
        Language language;
        QStringList menu;
        QStringList labels;
    } cases[] = {
        {Language::Chinese,
         {"文件(&F)", "退出(&x)", "工具(&T)", "参数(&P)...", "限值(&L)...", "帮助(&H)", "关于(&A) KORVALE"},
         QStringList{"声卡设备", "DTMF 已确认编码 (actual)", "阈值", "DTMF 已确认编码 (解码)", "译码器窗口",
                     "译码器历史纪录", "波普"}
             + Rows("名称 %1", "单位 %1") + StatusLines()}, // empty until there is news
        {Language::English,
         {"&File", "E&xit", "&Tools", "&Parameters...", "&Limits...", "&Help", "&About KORVALE"},
         QStringList{"Sound card", "DTMF confirmed codes (actual)", "Threshold", "DTMF confirmed codes, decoded",
                     "Decoder window", "Decoder history", "Spectrum"}
             + Rows("Name %1", "Units %1") + StatusLines()},
    };
    for (const auto& c : cases) {
        const TemplateTranslation translation(c.language);
        ASSERT_TRUE(translation.installed());
        QtDialog dialog(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr, Ignore);
        EXPECT_EQ(MenuTexts(dialog), c.menu) << Name(c.language);
        EXPECT_EQ(LabelTexts(dialog), c.labels) << Name(c.language);
        EXPECT_EQ(dialog.widget().windowTitle(), QStringLiteral("KORVALE"));
        EXPECT_EQ(ButtonText(dialog, resources::StartStopButton),
                  QStringLiteral("&Start")); // the capture state, never translated
        EXPECT_EQ(dialog.itemText(resources::StartStopButton, 10), "&Start");
    }
}

TEST(TemplateTexts, TheAboutBoxAndTheParametersDialogShowTheOriginalsOrEnglish)
{
    const struct {
        Language language;
        const char* aboutTitle;
        const char* parametersTitle;
        const char* ok;
        const char* cancel;
        QStringList firstParameterLabels; // the count, then the labels of row 1
    } cases[] = {
        {Language::Chinese,
         "关于 KORVALE",
         "KORVALE 参数",
         "确定",
         "取消",
         {"参数 1", "名称", "偏移量", "乘数", "单位"}},
        {Language::English,
         "About KORVALE",
         "KORVALE Parameters",
         "OK",
         "Cancel",
         {"Parameter 1", "Name", "Offset", "Factor", "Units"}},
    };
    for (const auto& c : cases) {
        const TemplateTranslation translation(c.language);
        QtDialog about(resources::AboutDialogTemplate, nullptr, nullptr, Ignore);
        EXPECT_EQ(about.widget().windowTitle(), QString::fromUtf8(c.aboutTitle));
        EXPECT_EQ(ButtonText(about, IDOK), QString::fromUtf8(c.ok));
        EXPECT_TRUE(LabelTexts(about).front().startsWith(QStringLiteral("KORVALE v"))); // English in both

        QtDialog parameters(resources::ParametersDialogTemplate, nullptr, nullptr, Ignore);
        EXPECT_EQ(parameters.widget().windowTitle(), QString::fromUtf8(c.parametersTitle));
        EXPECT_EQ(ButtonText(parameters, IDOK), QString::fromUtf8(c.ok));
        EXPECT_EQ(ButtonText(parameters, IDCANCEL), QString::fromUtf8(c.cancel));
        EXPECT_EQ(LabelTexts(parameters).mid(0, 5), c.firstParameterLabels) << Name(c.language);
    }
}

TEST(TemplateTexts, TheLimitsDialogShowsTheOriginalsOrEnglish)
{
    const struct {
        Language language;
        const char* title;
        QStringList labels; // the column heads, the rows' names as the template has them, the silence time
    } cases[] = {
        {Language::Chinese,
         "KORVALE 限值",
         {"参数", "下限", "上限", "死区", "参数 1", "参数 2", "参数 3", "参数 4", "参数 5", "静默时间 (分钟)"}},
        {Language::English,
         "KORVALE Limits",
         {"Parameter", "Low", "High", "Deadband", "Parameter 1", "Parameter 2", "Parameter 3", "Parameter 4",
          "Parameter 5", "Silence time (minutes)"}},
    };
    for (const auto& c : cases) {
        const TemplateTranslation translation(c.language);
        QtDialog limits(resources::LimitsDialogTemplate, nullptr, nullptr, Ignore);
        EXPECT_EQ(limits.widget().windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(LabelTexts(limits), c.labels) << Name(c.language);
        EXPECT_EQ(ButtonText(limits, IDOK), c.language == Language::Chinese ? QStringLiteral("确定") : "OK");
        EXPECT_EQ(ButtonText(limits, IDCANCEL), c.language == Language::Chinese ? QStringLiteral("取消") : "Cancel");
    }
}

bool HasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// The letter after the '&' that marks the access key; nothing without one.
std::optional<QChar> AccessKey(const QString& text)
{
    const qsizetype ampersand = text.indexOf(QLatin1Char('&'));
    if (ampersand < 0 || ampersand + 1 >= text.size())
        return std::nullopt;
    return text.at(ampersand + 1).toLower();
}

struct TemplateText {
    std::string where;
    QString original;
    QString shown;
};

// Every text of every template, as the installed translations show it.
std::vector<TemplateText> AllTemplateTexts()
{
    std::vector<TemplateText> texts;
    const ResourceTable& resources = resources::KorvaleResources();
    for (const DialogTemplate* dialog : resources.dialogs) {
        const std::string where = "dialog " + std::to_string(dialog->id);
        texts.push_back({where, QString::fromUtf8(dialog->caption), DialogText(*dialog, dialog->caption)});
        for (const ControlTemplate& control : dialog->controls)
            texts.push_back({where, QString::fromUtf8(control.text), DialogText(*dialog, control.text)});
    }
    for (const MenuTemplate* menu : resources.menus) {
        const std::string where = "menu " + std::to_string(menu->id);
        for (const MenuPopupTemplate& popup : menu->popups) {
            texts.push_back({where, QString::fromUtf8(popup.text), MenuText(*menu, popup.text)});
            for (const MenuItemTemplate& item : popup.items)
                texts.push_back({where, QString::fromUtf8(item.text), MenuText(*menu, item.text)});
        }
    }
    return texts;
}

TEST(TemplateTexts, EveryChineseTextHasEnglishWithTheSameAccessKeyAndOnlyWhileTheTranslationLives)
{
    int chinese = 0;
    {
        const TemplateTranslation translation(Language::English);
        for (const TemplateText& text : AllTemplateTexts()) {
            const std::string original = text.original.toStdString();
            if (!HasChinese(text.original)) {
                EXPECT_EQ(text.shown, text.original) << text.where << ": " << original;
                continue;
            }
            ++chinese;
            EXPECT_FALSE(HasChinese(text.shown)) << text.where << ": " << original << " has no English";
            EXPECT_EQ(AccessKey(text.shown), AccessKey(text.original)) << text.where << ": " << original;
        }
    }
    EXPECT_GT(chinese, 0);
    for (const TemplateText& text : AllTemplateTexts())
        EXPECT_EQ(text.shown, text.original) << text.where << ": " << text.original.toStdString();
}

// Sets LANGUAGE for a scope, and puts back what was there.
class LanguageVariable {
public:
    explicit LanguageVariable(const char* value)
    {
        if (const char* old = std::getenv("LANGUAGE"))
            old_ = old;
        setenv("LANGUAGE", value, 1);
    }
    ~LanguageVariable()
    {
        if (old_)
            setenv("LANGUAGE", old_->c_str(), 1);
        else
            unsetenv("LANGUAGE");
    }
    LanguageVariable(const LanguageVariable&) = delete;
    LanguageVariable& operator=(const LanguageVariable&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(TemplateTexts, TheUsersLanguageIsTheOneChosenElseLanguagesFirst)
{
    {
        const LanguageVariable language("de:zh_CN:en");
        EXPECT_EQ(qt::UserLanguage(std::nullopt), Language::Chinese);
        EXPECT_EQ(qt::UserLanguage(Language::English), Language::English);
    }
    const LanguageVariable language("en_GB");
    EXPECT_EQ(qt::UserLanguage(std::nullopt), Language::English);
    EXPECT_EQ(qt::UserLanguage(Language::Chinese), Language::Chinese);
}

std::vector<QRect> ControlGeometries(QtDialog& dialog)
{
    std::vector<QRect> geometries;
    for (const QWidget* child : dialog.clientArea().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        geometries.push_back(child->geometry());
    return geometries;
}

const DialogTemplate* const AllDialogs[] = {&resources::MainDialogTemplate, &resources::AboutDialogTemplate,
                                            &resources::ParametersDialogTemplate, &resources::LimitsDialogTemplate};

TEST(TemplateTexts, TheLanguageChangesNoGeometry)
{
    for (const DialogTemplate* dialogTemplate : AllDialogs) {
        std::vector<std::vector<QRect>> geometries;
        std::vector<QSize> sizes;
        for (const Language language : {Language::Chinese, Language::English}) {
            const TemplateTranslation translation(language);
            QtDialog dialog(*dialogTemplate, nullptr, nullptr, Ignore);
            geometries.push_back(ControlGeometries(dialog));
            sizes.push_back(dialog.clientArea().size());
        }
        EXPECT_EQ(geometries[0], geometries[1]) << "dialog " << dialogTemplate->id;
        EXPECT_EQ(sizes[0], sizes[1]) << "dialog " << dialogTemplate->id;
    }
}

// Where a label's text lies in the dialog, its words wrapped as the label wraps them.
QRect TextArea(const QLabel& label)
{
    const QRect box = label.contentsRect();
    const QRect text = QFontMetrics(label.font())
                           .boundingRect(box, static_cast<int>(label.alignment()) | Qt::TextWordWrap, label.text());
    return text.translated(label.pos());
}

TEST(TemplateTexts, EveryLabelFitsItsBoxAndLeavesTheOtherControlsFreeInBothLanguages)
{
    KORVALE_REQUIRE_COMPONENT(QFontDatabase::hasFamily(QStringLiteral("WenQuanYi Micro Hei")),
                              "WenQuanYi Micro Hei, whose metrics the boxes are measured in, is not installed");
    for (const Language language : {Language::Chinese, Language::English}) {
        const TemplateTranslation translation(language);
        for (const DialogTemplate* dialogTemplate : AllDialogs) {
            QtDialog dialog(*dialogTemplate, nullptr, nullptr, Ignore);
            const QList<QWidget*> controls = dialog.clientArea().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (const QLabel* label : dialog.clientArea().findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                const QRect text = TextArea(*label);
                const std::string what = std::string(Name(language)) + ", dialog " + std::to_string(dialogTemplate->id)
                    + ": \"" + label->text().toStdString() + "\"";
                EXPECT_TRUE(label->geometry().contains(text))
                    << what << " needs " << text.width() << " x " << text.height() << ", has " << label->width()
                    << " x " << label->height();
                for (const QWidget* other : controls) {
                    if (other != label) {
                        EXPECT_FALSE(other->geometry().intersects(text)) << what << " runs into a control";
                    }
                }
            }
        }
    }
}

} // namespace

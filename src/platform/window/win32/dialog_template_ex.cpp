#include "platform/window/win32/dialog_template_ex.h"

#include "platform/core/text_encoding.h"

namespace platform::win32 {

namespace {

constexpr std::uint16_t ExtendedVersion = 1;
constexpr std::uint16_t ExtendedSignature = 0xFFFF;
constexpr std::uint16_t OrdinalMark = 0xFFFF; // the next word is an ordinal, not a text
constexpr std::uint16_t RegularWeight = 400;
constexpr std::uint16_t DefaultCharset = 1;

class TemplateWriter {
public:
    void word(std::uint32_t value) { words_.push_back(static_cast<std::uint16_t>(value)); }
    void doubleWord(std::uint32_t value)
    {
        word(value & 0xFFFF); // little-endian: the low word first
        word(value >> 16);
    }
    // x, y, width and height, each a signed 16-bit number.
    void rect(const DialogRect& rect)
    {
        for (const int value : {rect.x, rect.y, rect.width, rect.height})
            word(static_cast<std::uint32_t>(value));
    }
    void text(const char* utf8)
    {
        for (const char16_t unit : Utf8ToUtf16(utf8))
            word(unit);
        word(0);
    }
    void alignToDoubleWord()
    {
        if (words_.size() % 2 != 0)
            word(0);
    }
    std::vector<std::uint16_t> take() { return std::move(words_); }

private:
    std::vector<std::uint16_t> words_;
};

std::uint16_t ClassAtom(ControlClass controlClass)
{
    switch (controlClass) {
    case ControlClass::Button:
        return 0x0080;
    case ControlClass::Edit:
        return 0x0081;
    case ControlClass::Static:
        return 0x0082;
    case ControlClass::ListBox:
        return 0x0083;
    case ControlClass::ScrollBar:
        return 0x0084;
    case ControlClass::ComboBox:
        return 0x0085;
    }
    return 0x0082;
}

void WriteHeader(TemplateWriter& out, const DialogTemplate& dialog)
{
    out.word(ExtendedVersion);
    out.word(ExtendedSignature);
    out.doubleWord(0); // help ID
    out.doubleWord(dialog.exStyle);
    out.doubleWord(dialog.style);
    out.word(static_cast<std::uint32_t>(dialog.controls.size()));
    out.rect(dialog.rect);
    out.word(0); // no menu
    out.word(0); // the system's dialog class
    out.text(dialog.caption);
    if ((dialog.style & DS_SETFONT) != 0) {
        out.word(static_cast<std::uint32_t>(dialog.fontPointSize));
        out.word(RegularWeight);
        out.word(DefaultCharset << 8); // not italic (low byte), the character set (high byte)
        out.text(dialog.fontFace);
    }
}

void WriteControl(TemplateWriter& out, const ControlTemplate& control)
{
    out.alignToDoubleWord();
    out.doubleWord(0); // help ID
    out.doubleWord(control.exStyle);
    out.doubleWord(control.style);
    out.rect(control.rect);
    out.doubleWord(static_cast<std::uint32_t>(control.id)); // IDC_STATIC is all ones
    out.word(OrdinalMark);
    out.word(ClassAtom(control.controlClass));
    out.text(control.text);
    out.word(0); // no creation data
}

} // namespace

std::vector<std::uint16_t> BuildExtendedDialogTemplate(const DialogTemplate& dialog)
{
    TemplateWriter out;
    WriteHeader(out, dialog);
    for (const ControlTemplate& control : dialog.controls)
        WriteControl(out, control);
    return out.take();
}

} // namespace platform::win32

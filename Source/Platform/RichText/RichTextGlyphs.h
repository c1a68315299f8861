#pragma once
// The images of the rich-text actions, drawn in code so that the editor needs no image
// files and no icon theme.
#include <QIcon>

enum class TRichTextGlyph {
    Bold,
    Italic,
    Underline,
    StrikeOut,
    Subscript,
    Superscript,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    Bullets,
    Numbers,
    NextLevel,
    PriorLevel,
    Cut,
    Copy,
    Paste,
    Undo,
    SelectAll,
    Find,
    Replace,
    Print,
    PrinterSetup,
};

/// The image of a rich-text action at 16 and 32 pixels.
QIcon RichTextGlyph(TRichTextGlyph glyph);

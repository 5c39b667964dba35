#pragma once

#include <QString>
#include <QStringView>

// Markup from outside (a news article) reduced to what a reader needs before it reaches a text
// document: paragraphs, line breaks, bold, italic, underline, lists and simple tables, with no
// attributes (fonts on request, see below). Every other tag is taken out and its text kept; comments and the content of
// script, style and title elements go. Qt's text layout nests tables recursively (its time
// doubles with each level and deep nesting overflows the stack), so a table inside a table is
// taken out and no element opens deeper than MaxArticleNesting. The text is cut at
// MaxArticleChars, and a run of text without a break opportunity gets a zero-width space every
// MaxUnbrokenRun characters, so its layout too costs what its length does; a run without a space
// longer than MaxRunInOneBlock goes on in a new paragraph, so the view lays out what it shows
// first. One pass over the text: the cost grows with its length only.
struct TArticleMarkup
{
    QString Html;
    // Pictures, style sheets and style addresses the markup named (none is kept).
    int DroppedResources = 0;
    // The text was longer than MaxArticleChars.
    bool Cut = false;
};

inline constexpr qsizetype MaxArticleChars = 256 * 1024;
inline constexpr int MaxArticleNesting = 8;

// KeepFontSettings keeps <font> with its colour, size and face (the distribution's statement
// uses them); a news article keeps no font.
TArticleMarkup ReduceArticleMarkup(QStringView Html, bool KeepFontSettings = false);

#pragma once

#include "public/collectionex.h"
#include "terminal/core/config/textformat.h"

#include <QByteArray>
#include <QList>

// The text table: every user-interface text of the terminal, replaceable by a language file.
//
// An entry is keyed by a class id (a form's or a grid's class name, or empty for shared texts
// and result codes) and a resource id (a component's name, a text key, "Caption" for a form's
// own caption, or a numeric result code in decimal). All texts are 8-bit GBK bytes.
//
// The table starts with the built-in Chinese texts. The built-in texts are kept in the source
// as UTF-8 and converted to GBK once, at their first use; from then on everything is GBK bytes.
//
//     TSYSResources &res = AppDM->Resources();
//     QByteArray bid   = res.GetResource("", "Bid", "Bid");                 // shared text
//     QByteArray title = res.GetResource("TfrmExplorer", "Caption", design); // a form's caption
//     QByteArray err   = res.GetResourceByCode("", 30008, fallback);         // a result code
//     QByteArray col   = res.GridTitle("TZKRateGrid", 2, builtInTitle);      // a grid column
//     QByteArray ask   = res.FormatResource("", "ResSigoffSysConfirmMessage",
//                                           "Are you sure exit the %s ?", {appTitle});
//
// A lookup that finds nothing adds the caller's default under that key and returns it, so a
// run through every window collects every text; in debug mode the data module writes the table
// back at the end, which gives a complete language file to translate.
//
// Texts are never used as printf formats: FormatResource fills "%s"/"%d" through the one safe
// formatter (textformat.h) and falls back to the program's own text when a translation does
// not fit the arguments.

// One entry of the table. Encoded order: ClassId, ResID, Resource.
class TResItem final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray ClassId;
    QByteArray ResID;
    QByteArray Resource;
};

// A form's captions as the text table sees them: the window layer fills it from its widgets,
// lets the table translate it and writes the captions back.
struct TCaptionedComponent
{
    QByteArray Name;         // the component's name; skipped when empty
    int Tag = 0;             // 99 keeps the design text
    bool HasAction = false;  // its caption comes from an action: skipped
    bool HasCaption = false; // it has a text caption at all
    QByteArray Caption;      // in: design text, out: translated text
};

struct TCaptionedForm
{
    QByteArray Name;                       // the form's name, the class id when none is given
    int Tag = 0;                           // 99 keeps the form's own caption
    QByteArray Caption;                    // in/out
    QList<TCaptionedComponent> Components; // in creation order
};

class TSYSResources final : public TCollectionOf<TResItem, TCollectionEx>
{
public:
    // Language numbers of GetLanguage.
    enum { LangEnglish = 0, LangSimplified = 1, LangTraditional = 2 };

    // An empty table with the built-in texts.
    TSYSResources();

    // The text of the first entry whose class id and resource id match (without regard to
    // case); when none matches, (ClassId, ResID, Default) is appended and Default returned.
    QByteArray GetResource(const QByteArray &ClassId, const QByteArray &ResID, const QByteArray &Default);
    QByteArray GetResourceByCode(const QByteArray &ClassId, int Code, const QByteArray &Default);

    // Appends a new entry, or, when one matches, replaces its text only when Overwrite is set.
    void AddResource(const QByteArray &ClassId, const QByteArray &ResID, const QByteArray &Text, bool Overwrite);
    void AddResourceByCode(const QByteArray &ClassId, int Code, const QByteArray &Text, bool Overwrite);

    // Adds every built-in text that is missing (never overwrites), in the built-in order.
    void AddDefaults();
    // Sorts by class id, then resource id, case-sensitively by byte value.
    void SortItems();

    // Clears the table, appends the entries of the language file FileName when it exists (a
    // damaged file loads up to its first bad entry), adds the missing built-in texts, sorts.
    void LoadFromFile() override;
    // Writes all entries to FileName in their current order. Throws EFileError when the file
    // cannot be written (callers at the end of the program catch it and log).
    void SaveToFile() override;

    // From the file-name part of FileName: 1 when it contains "Simplified", otherwise 0 when it
    // contains "English", otherwise 2 (case-sensitive).
    int GetLanguage() const;

    // Translates a form's captions (the window layer suspends painting around the call):
    // with an empty ClassId the form's name is the class id; the form's caption unless its tag
    // is 99; then every component that has a name, no action, a tag other than 99 and a
    // caption that is neither empty nor "-" gets the table's text (a missing entry is added
    // with the design text; an empty text leaves the caption alone).
    void ApplyToCaptions(TCaptionedForm &Form, const QByteArray &ClassId = {});

    // ---- conveniences for the windows and the session ----

    // The text of ResID filled with Args. When the table's text does not fit the arguments the
    // built-in text of that key is used (or Default for keys without one) and a log line names
    // the entry.
    QByteArray FormatResource(const QByteArray &ClassId, const QByteArray &ResID, const QByteArray &Default,
                              const TextArgs &Args);
    // The title of data column Column of a grid: key "<GridClass>_GridTitle(<Column>)" in the
    // section GridClass.
    QByteArray GridTitle(const QByteArray &GridClass, int Column, const QByteArray &Default);
    static QByteArray GridTitleKey(const QByteArray &GridClass, int Column);
    // The message of a result code, never empty: the table's text; when the table has none (or
    // an empty one), Default, else the built-in text of the code, else the code in decimal.
    QByteArray ErrorText(int Code, const QByteArray &Default = {});

    // The built-in texts (GBK), for fallbacks. Null when the key has no built-in text.
    static QByteArray BuiltInText(const QByteArray &ResID);
    static QByteArray BuiltInCodeText(int Code);

private:
    TResItem *find(const QByteArray &ClassId, const QByteArray &ResID) const;
};

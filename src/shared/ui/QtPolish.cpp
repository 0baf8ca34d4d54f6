/*
 * Makes Qt's own texts read in Polish in two layers. The first is the qtbase_pl translation,
 * loaded from the first folder that has it. The second is a built-in translator that answers a few
 * print-dialog texts from the OwnTexts table. Message-box buttons get a further fallback:
 * PolishStandardButtons compares each button's text, ampersands removed, with the English in
 * ButtonTexts. It swaps in the Polish only on a match, so a box Qt has already translated is left
 * alone.
 */
#include "shared/ui/QtPolish.h"

#include <array>
#include <utility>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TButtonText
{
    QMessageBox::StandardButton Button;
    const char16_t *English;   // the text Qt shows without a translation, mnemonic left out
    const char16_t *Polish;
};

// OK reads the same in both languages.
constexpr std::array ButtonTexts{
    TButtonText{QMessageBox::Yes, u"Yes", u"&Tak"},
    TButtonText{QMessageBox::No, u"No", u"&Nie"},
    TButtonText{QMessageBox::Cancel, u"Cancel", u"Anuluj"},
    TButtonText{QMessageBox::Close, u"Close", u"Zamknij"},
    TButtonText{QMessageBox::Save, u"Save", u"Zapisz"},
    TButtonText{QMessageBox::Abort, u"Abort", u"Przerwij"},
    TButtonText{QMessageBox::Retry, u"Retry", u"Ponów"},
    TButtonText{QMessageBox::Ignore, u"Ignore", u"Ignoruj"},
    TButtonText{QMessageBox::Help, u"Help", u"Pomoc"},
    TButtonText{QMessageBox::YesToAll, u"Yes to All", u"Tak dla &wszystkich"},
    TButtonText{QMessageBox::NoToAll, u"No to All", u"N&ie dla wszystkich"},
};

struct TOwnText
{
    // Context and English are compared byte for byte, using qstrcmp, with what Qt passes to
    // translate.
    const char *Context;
    const char *English;
    const char16_t *Polish;
};

// The output page of Qt's print dialog, renamed in Qt 6 after its Polish was made.
constexpr const char *PrintOutput = "QPrintSettingsOutput";
constexpr std::array OwnTexts{
    TOwnText{PrintOutput, "Pages", u"Strony"},
    TOwnText{PrintOutput, "Double Sided Printing", u"Drukowanie dwustronne"},
    TOwnText{PrintOutput, "Off", u"Wyłączone"},
    TOwnText{PrintOutput, "Long side binding", u"Łączenie wzdłuż dłuższej krawędzi"},
    TOwnText{PrintOutput, "Short side binding", u"Łączenie wzdłuż krótszej krawędzi"},
};

// A handful of texts needs no translation file: the table above is the translation.
class TOwnPolish final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // It always claims to hold texts, because nothing is ever loaded into it and its answers come
    // from OwnTexts.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null context or source gets the same empty answer as a text missing from the table.
        if (context == nullptr || sourceText == nullptr)
            return {};
        for (const TOwnText &text : OwnTexts) {
            if (qstrcmp(context, text.Context) == 0 && qstrcmp(sourceText, text.English) == 0)
                return QString::fromUtf16(text.Polish);
        }
        return {};
    }
};

} // namespace

QStringList QtTranslationFolders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(u"translations"_s)};
}

QTranslator *InstallQtPolish(const QStringList &folders)
{
    // The translator is parented to the application object, and it is deleted below when no folder
    // yields a file that both loads and installs.
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : folders) {
        // The loop stops at the first success, so Qt's translations folder is preferred to the one
        // beside the program.
        if (translator->load(u"qtbase_pl"_s, folder) && QCoreApplication::installTranslator(translator))
            return translator;
    }
    delete translator;
    return nullptr;
}

QTranslator *InstallOwnPolish()
{
    auto *translator = new TOwnPolish(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
    return translator;
}

void PolishStandardButtons(QMessageBox &box)
{
    for (const TButtonText &text : ButtonTexts) {
        QAbstractButton *button = box.button(text.Button);
        // Buttons the box lacks come back null and are skipped. A button reading "Yes" or "&Yes"
        // matches "Yes" and becomes "&Tak", while one already reading "Tak" is left alone.
        if (button && QString(button->text()).remove(u'&') == QStringView(text.English))
            button->setText(QString::fromUtf16(text.Polish));
    }
}

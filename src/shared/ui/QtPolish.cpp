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

} // namespace

QStringList QtTranslationFolders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(QCoreApplication::applicationDirPath()).filePath(u"translations"_s)};
}

QTranslator *InstallQtPolish(const QStringList &folders)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    for (const QString &folder : folders) {
        if (translator->load(u"qtbase_pl"_s, folder) && QCoreApplication::installTranslator(translator))
            return translator;
    }
    delete translator;
    return nullptr;
}

void PolishStandardButtons(QMessageBox &box)
{
    for (const TButtonText &text : ButtonTexts) {
        QAbstractButton *button = box.button(text.Button);
        if (button && QString(button->text()).remove(u'&') == QStringView(text.English))
            button->setText(QString::fromUtf16(text.Polish));
    }
}

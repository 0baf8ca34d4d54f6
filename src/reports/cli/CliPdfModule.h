#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QCoreApplication;

// The PDF pages of lumeno-cli are written by a module of their own (lumeno-cli-pdf), which the
// program loads only for --pdf: the text reports then start without the graphics part of Qt.
// Program and module are built together from this header; no exception crosses between them.

// One report to lay out on A4 pages in a PDF file.
struct TCliPdfJob
{
    QString File;
    QString Title;
    QStringList Lines;
    bool BlockMode = false;
    // Called with positions from 0 to twice the line count as the pages are laid out; may be null.
    void (*Progress)(void *context, int position) = nullptr;
    void *ProgressContext = nullptr;
};

// Makes the application object of the module's entry points.
using TPdfApplicationMaker = QCoreApplication *(*)(int *argc, char **argv);
// Writes the pages of a job: the number of pages, or -1 with the Polish reason in *error.
using TPdfWriter = int (*)(const TCliPdfJob *job, QString *error);

inline constexpr char PdfApplicationSymbol[] = "LumenoCliPdfApplication";
inline constexpr char PdfWriterSymbol[] = "LumenoCliPdfWrite";

extern "C" {
// The application object of a run that writes PDF: a QGuiApplication, on the offscreen platform
// (on Windows its own) unless QT_QPA_PLATFORM names another. argc must outlive it; the caller owns it.
Q_DECL_EXPORT QCoreApplication *LumenoCliPdfApplication(int *argc, char **argv);
// A TPdfWriter; needs the QGuiApplication.
Q_DECL_EXPORT int LumenoCliPdfWrite(const TCliPdfJob *job, QString *error);
}

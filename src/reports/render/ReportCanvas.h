#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// Lengths of report pages are in hundredths of a millimetre.
constexpr int UnitsPerInch = 2540;
constexpr double UnitsPerMillimetre = 100.0;
constexpr QSize A4PortraitUnits{21000, 29700};

// Where RenderReportPages draws: the print preview's pages, a printer or a PDF file.
class TReportCanvas
{
public:
    virtual ~TReportCanvas() = default;

    // Drops every page.
    virtual void Clear() = 0;
    virtual void SetFont(const QFont &font) = 0;
    // The paper for the layout; a canvas that follows the printer may replace it in BeginDoc.
    virtual void SetPaper(QSize size) = 0;
    virtual QSize Paper() const = 0;

    // Starts the document and its first page.
    virtual void BeginDoc() = 0;
    // Ends the current page and starts the next.
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;

    // (x, y) is the top-left corner of the text.
    virtual void TextOut(int x, int y, const QString &text) = 0;
    virtual int TextWidth(const QString &text) const = 0;
    virtual int TextHeight(const QString &text) const = 0;
    // Pages completed so far while drawing; every page once the document has ended.
    virtual int TotalPages() const = 0;
};

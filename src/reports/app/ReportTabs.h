#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>

class QHBoxLayout;
class TfrmPrintPreview;

// Tag of a report tab printed in narrow block columns; any other tag prints line by line.
constexpr int TagBlockMode = 1;
constexpr int TagLineMode = 0;

// The text control of a report tab: plain text, Courier New 8 points, both scroll bars;
// Ctrl+A (and no other modifier) selects the whole text; Tab moves to the next control.
class TReportMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TReportMemo(QWidget *parent = nullptr);

    QStringList Lines() const;
    void SetLines(const QStringList &lines);

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

// One report tab: its text control filling it, optionally with a side panel before it (the
// receipt list of the search screen), and the Tag that picks block or line printing.
class TReportTab : public QWidget
{
    Q_OBJECT

public:
    explicit TReportTab(QWidget *parent = nullptr);

    TReportMemo *Text() const { return fText; }
    int Tag() const { return fTag; }
    void SetTag(int tag) { fTag = tag; }
    bool BlockMode() const { return fTag == TagBlockMode; }

    // Puts w to the left of the text; the tab owns it.
    void SetSidePanel(QWidget *w);

private:
    QHBoxLayout *fLayout;
    TReportMemo *fText;
    int fTag = TagLineMode;
};

// The owner-drawn tabs: fixed size, the red close glyph at each tab's right end, the full
// caption as the hint.
class TReportTabBar : public QTabBar
{
    Q_OBJECT

public:
    static constexpr int TabWidth = 200;
    static constexpr int TabHeight = 21;

    explicit TReportTabBar(QWidget *parent = nullptr);

    // The tab whose close glyph is pressed, until the next release; -1 when none.
    int PressedTab() const { return fPressedTab; }

    void DrawReportTab(QPainter &painter, int tabIndex, const QRect &rect, bool active) const;
    void ReportTabMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void ReportTabMouseUp(QPoint pos);
    void ReportTabMouseMove(QPoint pos, QPoint globalPos);

    // True when pos lies in the close zone of tab index.
    bool InCloseZone(int index, QPoint pos) const;

Q_SIGNALS:
    // A close glyph was clicked: the page control frees the tab.
    void closeRequested(int index);
    // After every mouse release on the strip (screens then enable "Drukuj" when a tab remains).
    void released();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    int fPressedTab = -1;
};

// The report tab strip the report screens share: add a report, read the active one, print it.
class TReportPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TReportPageControl(QWidget *parent = nullptr);

    TReportTabBar *Bar() const { return fBar; }

    // A new tab holding lines, appended and made active.
    TReportTab *AddReportTab(const QString &caption, const QStringList &lines = {},
                             int tag = TagBlockMode);
    TReportTab *ActiveTab() const;
    TReportTab *Tab(int index) const;
    // The active tab, or a new one when there is none or newTab is asked for (the screens'
    // "Nowa zakładka").
    TReportTab *TargetTab(bool newTab, const QString &caption);

    // Frees tab index with its text; the tab after it (or before it, when it was the last one)
    // becomes active.
    void CloseReportTab(int index);

    // Lays the active tab out in its mode and shows it in the preview window; nothing when there
    // is no tab. progress receives 0 .. twice the line count.
    void PrintActiveTab(TfrmPrintPreview &preview,
                        const std::function<void(int position)> &progress = {});

Q_SIGNALS:
    // After every mouse release on the strip.
    void released();

private:
    TReportTabBar *fBar;
};

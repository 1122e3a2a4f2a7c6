#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class MessageBar;
class MyAppBar;

// The paged area under the title bar: one page at a time, pages side by side from left to right.
// A page is built when it comes into view and goes when it leaves it.
class PagedArea : public QWidget
{
    Q_OBJECT
public:
    PagedArea(std::function<QWidget *(int index, QWidget *parent)> build, int count, QWidget *parent);

    int currentPage() const { return m_current; }
    int count() const { return m_count; }
    QWidget *currentWidget() const { return m_pages.value(m_current); }
    // Animates to target over the given time; the page-changed signal follows the halfway point.
    void animateToPage(int target, int durationMs);
    bool isAnimating() const { return m_anim.state() == QAbstractAnimation::Running; }

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *ensurePage(int index);
    void layoutPages(double position);
    void dropPagesOutOfView(double position);

    std::function<QWidget *(int, QWidget *)> m_build;
    int m_count;
    int m_current = 0;
    double m_position = 0;
    QMap<int, QPointer<QWidget>> m_pages;
    QVariantAnimation m_anim;
};

// The window's content around the pages: the title bar and the paged area.
class MainDashboard : public QWidget
{
    Q_OBJECT
public:
    explicit MainDashboard(QWidget *parent);

    int currentIndex() const { return _currentIndex; }
    PagedArea *pagedArea() const { return m_area; }
    MyAppBar *appBar() const { return m_bar; }
    // The dashboard's own message bar; none until it has said something.
    MessageBar *messageBar() const { return m_messages; }
    // Moves to the target page: 300 ms to a neighbour (or the same page), 1 ms for a jump.
    void changePage(int target);

    static constexpr int nearMs = 300;
    static constexpr int jumpMs = 1;

protected:
    void showEvent(QShowEvent *) override;

private:
    void _runStartupChecks();
    void tellTokenNotRemembered();

    int _currentIndex = 0;
    bool m_checksScheduled = false;
    MyAppBar *m_bar = nullptr;
    PagedArea *m_area = nullptr;
    MessageBar *m_messages = nullptr;
};

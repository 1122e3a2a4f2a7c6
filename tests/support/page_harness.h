#pragma once

#include "src/app_navigator.h"

#include <QImage>
#include <QString>
#include <QWidget>

// A window for page tests: the root's holders, a navigator and the fonts, 1280 x 760, shown on the
// offscreen platform. Pages under test are built with host() as their parent.
class PageHarness : public QWidget
{
public:
    explicit PageHarness(QSize size = QSize(1280, 760));
    ~PageHarness() override;

    NavigatorHost *host() const { return m_host; }
    // Puts page on the navigator (no transition) and lets it lay itself out.
    void show(QWidget *page);
    // Switches the theme through the root's theme holder.
    void setDark(bool dark);
    // A picture of the window, saved under the test's screenshot folder when a name is given
    // (POS_SCREENSHOT_DIR, else nothing is written).
    QImage shot(const QString &name = {});

private:
    NavigatorHost *m_host = nullptr;
};

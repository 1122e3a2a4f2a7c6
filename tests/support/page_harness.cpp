/*
 * Sets up the window that page tests run in and takes pictures of it. The constructor prepares
 * fonts, holders and palette before the navigator; show() and setDark() then change the window and
 * run the event loop briefly, so that shot() sees the result.
 */
#include "tests/support/page_harness.h"

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "components/general/accessibility.h"
#include "src/app_presets.h"
#include "src/app_root.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

PageHarness::PageHarness(QSize size)
{
    AppPresets::loadFonts();
    Accessibility::install();
    setLayoutDirection(Qt::RightToLeft);
    provideRootHolders(this);
    setPalette(AppRoot::_buildTheme(lookup<AppCubit>(this)->isDark()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_host = new NavigatorHost(this);
    layout->addWidget(m_host);
    resize(size);
    // Qualified because show(QWidget *) hides the base class's version without arguments.
    QWidget::show();
}

PageHarness::~PageHarness()
{
    // Pages go before the holders they look up.
    delete m_host;
}

void PageHarness::show(QWidget *page)
{
    m_host->setRoot(page);
    QTest::qWait(10);
}

void PageHarness::setDark(bool dark)
{
    auto *theme = lookup<AppCubit>(this);
    // switchTheme() takes no target, so it is called only when the current theme differs from the
    // wanted one.
    if (theme->isDark() != dark)
        theme->switchTheme();
    setPalette(AppRoot::_buildTheme(dark));
    QTest::qWait(10);
}

QImage PageHarness::shot(const QString &name)
{
    QTest::qWait(30);
    const QImage image = grab().toImage();
    const QString dir = qEnvironmentVariable("POS_SCREENSHOT_DIR");
    if (!name.isEmpty() && !dir.isEmpty()) {
        // QImage::save() does not create missing folders.
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

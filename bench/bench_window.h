/*
 * Gives a page the surroundings it needs to run by itself. The constructor provides the holders
 * before it looks one of them up for the palette, then fills the window with a host, and show()
 * puts a page in that host.
 */
#pragma once

#include "blocs/app_bloc/app_cubit.h"
#include "blocs/provider.h"
#include "src/app_navigator.h"
#include "src/app_presets.h"
#include "src/app_root.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A window with the root's holders and a navigator, as the pages have them in the application.
class BenchWindow : public QWidget
{
public:
    BenchWindow()
    {
        AppPresets::loadFonts();
        setLayoutDirection(Qt::RightToLeft);
        provideRootHolders(this);
        setPalette(AppRoot::_buildTheme(lookup<AppCubit>(this)->isDark()));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        host = new NavigatorHost(this);
        layout->addWidget(host);
        resize(1280, 760);
        // Qualified because show(QWidget *) below hides the base's show().
        QWidget::show();
    }
    // The host goes first, while the window's own part still stands; the base destructor deletes
    // the other children after it.
    ~BenchWindow() override { delete host; }
    void show(QWidget *page)
    {
        host->setRoot(page);
        QTest::qWait(10);
    }
    NavigatorHost *host;
};

#pragma once

#include "blocs/text_field.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QPropertyAnimation;
class QVBoxLayout;
class SettingsNavEntry;

// The settings page, opened above the dashboard: the signed-in user and shop in a sidebar, four
// sections (account, shop, about, support) and the sign-out. It reads AppGlobals' user and shop;
// its only request is the support report.
class SettingsScreen2 : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsScreen2(QWidget *parent);

    struct NavSection
    {
        QString icon;
        QString title;
    };
    static const QList<NavSection> &sections();

    struct InfoRow
    {
        QString icon;
        QString label;
        QString value;
    };
    struct ActionItem
    {
        QString icon;
        QColor color;
        QString title;
        QString subtitle;
        std::function<void()> onTap;
    };

    // The cards every section is made of, built inside this page; each follows the theme.
    QFrame *card(QWidget *child, const QString &title = {});
    QFrame *infoCard(const QList<InfoRow> &rows, const QString &title);
    QFrame *actionCard(const QList<ActionItem> &items, const QString &title);
    QWidget *contentHeader(const QString &title, const QString &icon);
    // A new section widget (named objectName) with its heading; its cards go in the returned column.
    QVBoxLayout *sectionColumn(const QString &objectName, const QString &title, const QString &icon);
    QLabel *badge(const QString &text, const QColor &color);

    int section() const { return _section; }
    void selectSection(int index);
    // Asks for confirmation; "خروج" signs out.
    void showLogoutDialog();
    // Wipes the stored token, forgets the account and puts a new root in place of the old one.
    void signOut();

    // The addresses the about and support sections open.
    static QString termsUrl();
    static QString privacyUrl();
    static QString supportEmail();
    static QString supportChatUrl();
    static QString developerName();

private:
    QWidget *buildTopBar();
    QWidget *buildSidebar();
    QWidget *buildAccountContent();
    QWidget *buildStoreContent();
    QWidget *buildAboutContent();
    QWidget *buildSupportContent();
    void buildContent();
    // The rows made by makeRow, one under the other with a divider between each two, in a card.
    QFrame *listCard(qsizetype count, const std::function<QWidget *(qsizetype)> &makeRow,
                     const QString &title);
    void startFade();
    enum class Tone { primary, secondary };
    // A plain-text label in this page whose colour follows the theme.
    QLabel *text(const QString &text, int px, int weight, Tone tone);
    QFrame *divider();
    void renderSupport();
    void sendReport();

    int _section = 0;
    TextField _reportCtrl;
    bool _sending = false;

    // The top bar, the sidebar and the content area, and their running fades.
    QList<QWidget *> _fadeParts;
    QList<QPointer<QPropertyAnimation>> _fades;
    QList<QWidget *> _contents;
    QList<SettingsNavEntry *> _navEntries;
    QLabel *_sectionPillIcon = nullptr;
    QLabel *_sectionPillText = nullptr;
    QPushButton *_sendButton = nullptr;
};

/*
 * Builds the settings page: a top bar, a sidebar with user card, shop card, navigation and
 * sign-out, and a content area whose sections are built once and shown one at a time. A click on
 * an entry goes to selectSection, which stores the index, has buildContent bring the page in line
 * with it and restarts the fade. The account and shop texts are read from AppGlobals while the
 * page is built. Leaving goes through a dialog to signOut, which starts the wipe of the stored
 * login, forgets the account and replaces the root without waiting for the wipe.
 */
#include "screens/settings/settings.h"

#include "components/general/app_dialog.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/initial_avatar.h"
#include "components/general/page_fade.h"
#include "components/general/page_top_bar.h"
#include "components/general/snackbar.h"
#include "screens/settings/settings_parts.h"
#include "src/app_colors.h"
#include "src/app_globals.h"
#include "src/app_navigator.h"
#include "src/app_root.h"
#include "src/app_secured.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The frame and the content share this length in milliseconds, so only their curves set them
// apart.
constexpr int fadeMs = 380;

// Squaring keeps the ends at 0 and 1 but holds the middle back: where easeOut gives 0.5 this gives
// 0.25, and 0.9 becomes 0.81.
qreal easeOutSquared(qreal t)
{
    const qreal v = Curves::easeOut().valueForProgress(t);
    return v * v;
}

QEasingCurve contentCurve()
{
    QEasingCurve curve;
    // setCustomType takes a plain function pointer, so the curve's function cannot capture
    // anything and fetches easeOut itself on each call.
    curve.setCustomType(&easeOutSquared);
    return curve;
}

const QString dash = u"—"_s;

// Only a missing value becomes the dash; a present but empty string comes back unchanged, as empty
// text.
QString orDash(const std::optional<QString> &value)
{
    return value ? *value : dash;
}

// The record's field, or a dash when the field or the record itself is missing.
template<typename Record>
QString fieldOrDash(const std::optional<Record> &record, const std::optional<QString> Record::*field)
{
    return record ? orDash((*record).*field) : dash;
}

// The match is exact and case-sensitive. With no current user it is false too, so callers that
// must tell "staff" from "nobody" have to check the user themselves.
bool isOwner()
{
    return AppGlobals::currentUser && AppGlobals::currentUser->userType == u"owner"_s;
}

// The first character of the name (a whole code point), or "م".
QString initial()
{
    const QString name
        = AppGlobals::currentUser ? AppGlobals::currentUser->userName.value_or(QString()) : QString();
    // A missing user, a missing name and an empty name all end here, which also keeps at(0) below
    // within range.
    if (name.isEmpty())
        return u"م"_s;
    // A character beyond 16 bits takes two QChars, and cutting after the first would leave half a
    // pair. An ordinary letter gives left(1), a high surrogate with more behind it left(2), and a
    // lone surrogate left(1), as there is nothing to join it with.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}

// The 88 px avatar on the accent gradient, with the role's mark at its lower corner.
class Avatar : public QWidget
{
public:
    explicit Avatar(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"settingsAvatar"_s);
        // The spare 8 px of width and 4 px of height leave room for the mark's outline. The circle
        // spans x 4 to 92 and y 0 to 88; half of the 3 px pen falls outside the mark, which
        // reaches 93.5 and 89.5, still inside the widget.
        setFixedSize(96, 92);
        setAccessibleName(initial());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle((width() - 88) / 2.0, 0, 88, 88);
        QFont f = font();
        f.setPixelSize(36);
        f.setWeight(QFont::ExtraBold);
        paintInitialAvatar(&p, circle, initial(), f);
        // The mark sits on the ring's lower corner towards the reading start.
        const QRectF mark(circle.right() - 26, circle.bottom() - 26, 26, 26);
        p.setBrush(isOwner() ? GlobalColors::warning : GlobalColors::success);
        // The outline has the surface colour that the sidebar behind it is painted in, so the mark
        // looks cut out of the avatar.
        p.setPen(QPen(GlobalColors::surface(this), 3));
        p.drawEllipse(mark);
        // Centred by hand: the mark starts at (66, 62) and is 26 px wide, so its centre is (79,
        // 75) and the 14 px icon starts at (72, 68).
        p.drawPixmap(QRectF(mark.center().x() - 7, mark.center().y() - 7, 14, 14).toRect(),
                     Icons::material(isOwner() ? u"star"_s : u"person"_s, Qt::white, 14));
    }
};

// Paints w in the theme's surface colour and repeats that through the watch. The name is set here
// because the sheet selects by it, which keeps the background and border off the child widgets.
// extra holds further declarations and may contain one %1, which receives the border colour.
void styleSurface(QWidget *w, const QString &name, const QString &extra)
{
    w->setObjectName(name);
    w->setAttribute(Qt::WA_StyledBackground);
    GlobalColors::watch(w, [w, name, extra] {
        w->setStyleSheet(u"#%1 { background: %2; %3 }"_s.arg(name, css(GlobalColors::surface(w)),
                                                             extra.arg(css(GlobalColors::border(w)))));
    });
}

QScrollArea *scrollArea(QWidget *parent, QWidget *content, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    // The content follows the viewport's width. With the horizontal bar switched off below,
    // anything that cannot shrink to that width is cut off rather than scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // These two calls must follow setWidget, which turns the content's autofill on; otherwise the
    // content would cover the background of whatever lies behind it.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

const QList<SettingsScreen2::NavSection> &SettingsScreen2::sections()
{
    // The position in this list is the section's index throughout the page. _contents in the
    // constructor must keep the same order and length, or an entry would open another section's
    // content under its own title.
    static const QList<NavSection> list {{u"person"_s, u"الحساب الشخصي"_s},
                                         {u"storefront"_s, u"بيانات المتجر"_s},
                                         {u"info"_s, u"حول التطبيق"_s},
                                         {u"help_outline"_s, u"الدعم"_s}};
    return list;
}

SettingsScreen2::SettingsScreen2(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"settingsScreen"_s);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_StyledBackground);
    GlobalColors::watch(this, [this] { setStyleSheet(GlobalColors::pageSheet(this, 0, 0)); });

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    QWidget *top = buildTopBar();
    page->addWidget(top);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget *sidebar = buildSidebar();
    row->addWidget(sidebar);

    auto *content = new QWidget(this);
    content->setObjectName(u"settingsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // The sections are created together and afterwards only shown or hidden, so a switch of
    // section builds no widgets.
    _contents = {buildAccountContent(), buildStoreContent(), buildAboutContent(), buildSupportContent()};
    for (QWidget *section : std::as_const(_contents))
        column->addWidget(section);
    // Takes the height left over, so a short section stays at the top instead of being spread out.
    column->addStretch(1);
    QScrollArea *contentScroll = scrollArea(this, content, u"settingsContentScroll"_s);
    row->addWidget(contentScroll, 1);
    page->addLayout(row, 1);

    // contentScroll has to stay last, because startFade gives the last part the later curve.
    _fadeParts = {top, sidebar, contentScroll};

    // Changes are not merged: three letters typed quickly start three timers and lead to three
    // calls of renderSupport.
    connect(&_reportCtrl, &TextField::textChanged, this, [this] {
        // Redrawn a little later, as long as the page is open.
        QTimer::singleShot(50, this, [this] { renderSupport(); });
    });
    // Comes after the builders, since it uses the pill labels from buildTopBar, the entries from
    // buildSidebar and the sections in _contents.
    buildContent();
    startFade();
}

void SettingsScreen2::startFade()
{
    // The frame fades in once, the content area a second time over it (the square of the curve), so
    // it arrives later. Each part has an effect of its own: effects do not nest.
    for (const auto &fade : std::as_const(_fades))
        delete fade.data();
    // The listed fades have just been deleted, so their entries go before new ones are added. A
    // quick second click thus replaces the running fades instead of adding a second set to them.
    _fades.clear();
    for (QWidget *part : std::as_const(_fadeParts))
        _fades.append(
            fadeInPage(part, fadeMs, part == _fadeParts.last() ? contentCurve() : Curves::easeOut()));
}

void SettingsScreen2::buildContent()
{
    // Exactly one section matches a valid index: with _section at 2, sections 0, 1 and 3 are
    // hidden and 2 is shown. The entries below are marked by the same comparison.
    for (qsizetype i = 0; i < _contents.size(); ++i)
        _contents[i]->setVisible(i == _section);
    for (qsizetype i = 0; i < _navEntries.size(); ++i)
        _navEntries[i]->setChosen(i == _section);
    // at() needs an index within the list; selectSection keeps to that by refusing others before
    // it stores them.
    const NavSection &shown = sections().at(_section);
    _sectionPillText->setText(shown.title);
    _sectionPillIcon->setPixmap(Icons::material(shown.icon, GlobalColors::primaryLight, 16));
}

void SettingsScreen2::selectSection(int index)
{
    // A click on the section already shown ends here, so the page does not fade again for nothing.
    // With four sections, indexes 0 to 3 pass and -1 or 4 are ignored.
    if (index == _section || index < 0 || index >= sections().size())
        return;
    // Stored first, because buildContent takes no argument and reads the index from here.
    _section = index;
    buildContent();
    startFade();
}

QWidget *SettingsScreen2::buildTopBar()
{
    auto *bar = new PageTopBar(this, u"الإعدادات"_s, u"settings"_s);
    QAbstractButton *back = bar->addBackButton(u"settingsBack"_s);
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Goes back only if there is a page underneath. At depth 1 this page is the host's only
        // one and the click does nothing, as it does when no NavigatorHost is found.
        if (auto *host = qobject_cast<NavigatorHost *>(AppNavigator::host(this)); host && host->depth() > 1)
            AppNavigator::pop(this);
    });

    // The shown section's icon and title, at the far end.
    auto *pill = new QFrame(bar);
    pill->setObjectName(u"sectionPill"_s);
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(14, 6, 14, 6);
    pillRow->setSpacing(6);
    _sectionPillIcon = new QLabel(pill);
    _sectionPillText = new QLabel(pill);
    _sectionPillText->setObjectName(u"sectionPillText"_s);
    _sectionPillText->setTextFormat(Qt::PlainText);
    QFont pf = _sectionPillText->font();
    pf.setPixelSize(12);
    pf.setBold(true);
    _sectionPillText->setFont(pf);
    _sectionPillText->setStyleSheet(
        u"color: %1; background: transparent;"_s.arg(css(GlobalColors::primaryLight)));
    pillRow->addWidget(_sectionPillIcon);
    pillRow->addWidget(_sectionPillText);
    // The selector limits the sheet to the frame. A bare declaration would reach the two labels as
    // well and draw a border around each.
    pill->setStyleSheet(u"#sectionPill { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.14)),
        css(GlobalColors::withOpacity(GlobalColors::primaryLight, 0.35))));
    bar->addAtEnd(pill);
    return bar;
}

QWidget *SettingsScreen2::buildSidebar()
{
    auto *inner = new QWidget(this);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 24, 20, 20);
    column->setSpacing(8);

    // The user card.
    const std::optional<Users> &user = AppGlobals::currentUser;
    // The page is only the first parent here: the layout moves the widgets it receives to inner,
    // which in turn belongs to the scroll area made at the end.
    column->addWidget(new Avatar(this), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    QLabel *name
        = text(user && user->userName ? *user->userName : u"المستخدم"_s, 17, QFont::ExtraBold, Tone::primary);
    name->setObjectName(u"sidebarName"_s);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    column->addWidget(name);
    // A missing address leaves this line empty, while the account section shows a dash for the
    // same field.
    QLabel *email
        = text(user ? user->userEmail.value_or(QString()) : QString(), 12, QFont::Normal, Tone::secondary);
    email->setObjectName(u"sidebarEmail"_s);
    email->setAlignment(Qt::AlignCenter);
    column->addWidget(email);
    QLabel *role
        = badge(isOwner() ? u"مالك"_s : u"موظف"_s, isOwner() ? GlobalColors::warning : GlobalColors::success);
    role->setObjectName(u"roleBadge"_s);
    column->addWidget(role, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    // The shop card.
    auto *shop = new QFrame(this);
    shop->setObjectName(u"sidebarShop"_s);
    auto *shopRow = new QHBoxLayout(shop);
    shopRow->setContentsMargins(12, 10, 12, 10);
    shopRow->setSpacing(10);
    auto *shopIcon = new QLabel(shop);
    shopIcon->setFixedSize(36, 36);
    shopIcon->setAlignment(Qt::AlignCenter);
    shopIcon->setPixmap(Icons::material(u"storefront"_s, GlobalColors::primaryLight, 20));
    shopIcon->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.14))));
    const std::optional<Vendors> &vendor = AppGlobals::currentVendor;
    const QString shopName = vendor && vendor->gymName ? *vendor->gymName : u"المتجر"_s;
    QLabel *shopTitle = text(shopName, 13, QFont::Bold, Tone::primary);
    shopTitle->setObjectName(u"sidebarShopName"_s);
    // A label without word wrap asks for the full width of its text. The minimum of 1 and the
    // Ignored policy let a long shop name shrink to what the fixed sidebar leaves; the tooltip
    // keeps the whole name readable.
    shopTitle->setMinimumWidth(1);
    shopTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    shopTitle->setToolTip(shopName);
    // A missing part becomes empty text and the dot stays: a country "X" with currency "Y" gives
    // "X · Y", and a country alone gives "X · ".
    const QString shopLine = (vendor ? vendor->gymCountry.value_or(QString()) : QString()) + u" · "_s
        + (vendor ? vendor->gymCurrency.value_or(QString()) : QString());
    // A right-to-left mark first: the line reads right to left even when it begins with Latin letters.
    QLabel *shopSub = text(QChar(0x200F) + shopLine, 10, QFont::Normal, Tone::secondary);
    shopSub->setObjectName(u"sidebarShopLine"_s);
    auto *shopText = new QVBoxLayout();
    shopText->setSpacing(2);
    shopText->addWidget(shopTitle);
    shopText->addWidget(shopSub);
    shopRow->addWidget(shopIcon);
    shopRow->addLayout(shopText, 1);
    GlobalColors::watch(shop, [shop, shopTitle, shopName] {
        shop->setStyleSheet(
            u"#sidebarShop { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
                css(GlobalColors::card(shop)), css(GlobalColors::border(shop))));
        // Shortens the captured full name, not the label's present text, so repeated runs never
        // cut an already cut name. The width has a floor of 40: a label 12 px wide is treated as
        // 40, one of 150 as 150.
        shopTitle->setText(
            shopTitle->fontMetrics().elidedText(shopName, Qt::ElideRight, qMax(40, shopTitle->width())));
    });
    column->addWidget(shop);
    column->addSpacing(8);
    column->addWidget(divider());
    column->addSpacing(8);

    for (qsizetype i = 0; i < sections().size(); ++i) {
        auto *entry = new SettingsNavEntry(sections()[i].icon, sections()[i].title, this);
        entry->setObjectName(u"settingsNav%1"_s.arg(i));
        // i is captured by value, so each button keeps its own index. The entries are appended in
        // the order of sections(), which lets buildContent find them by the same number.
        connect(entry, &QAbstractButton::clicked, this, [this, i] { selectSection(int(i)); });
        _navEntries.append(entry);
        column->addWidget(entry);
    }
    column->addSpacing(8);
    column->addWidget(divider());
    column->addSpacing(8);

    auto *signOutButton = new QPushButton(u"تسجيل الخروج"_s, this);
    signOutButton->setObjectName(u"signOut"_s);
    signOutButton->setCursor(Qt::PointingHandCursor);
    signOutButton->setMinimumHeight(44);
    signOutButton->setIcon(Icons::beforeText(Icons::material(u"logout"_s, GlobalColors::error, 18), 8));
    // The width is the 18 px icon plus the 8 given to beforeText, 18 + 8 = 26. Change either and
    // this has to follow, or the button would scale the picture down to fit.
    signOutButton->setIconSize(QSize(26, 18));
    signOutButton->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                 u"border-radius: 12px; font-weight: 700;"
                                 " font-size: 14px; }"
                                 "QPushButton:hover { background: %4; }"_s.arg(
                                     css(GlobalColors::withOpacity(GlobalColors::error, 0.10)),
                                     css(GlobalColors::error),
                                     css(GlobalColors::withOpacity(GlobalColors::error, 0.25)),
                                     css(GlobalColors::withOpacity(GlobalColors::error, 0.18))));
    connect(signOutButton, &QPushButton::clicked, this, [this] { showLogoutDialog(); });
    column->addWidget(signOutButton);
    column->addStretch(1);

    QScrollArea *scroll = scrollArea(this, inner, u"settingsSidebar"_s);
    scroll->setFixedWidth(280);
    // In the right-to-left row the sidebar lies at the right, so its left edge faces the content
    // and carries the line. "border: none" has to come first; placed after border-left it would
    // remove it again.
    styleSurface(scroll, u"settingsSidebar"_s, u"border: none; border-left: 1px solid %1;"_s);
    return scroll;
}

QWidget *SettingsScreen2::buildAccountContent()
{
    QVBoxLayout *column = sectionColumn(u"accountSection"_s, u"الحساب الشخصي"_s, u"person"_s);
    const std::optional<Users> &user = AppGlobals::currentUser;
    // Takes a pointer to a member, so one lambda serves the text fields of the record. It holds
    // user by reference and is used only while this method runs.
    const auto value = [&](const std::optional<QString> Users::*field) {
        return fieldOrDash(user, field);
    };
    // The role asks for the user before isOwner(), which is false for a missing user as well: no
    // user gives a dash, an owner the owner's title, and anyone else the staff title.
    column->addWidget(
        infoCard({{u"person"_s, u"الاسم الكامل"_s, value(&Users::userName)},
                  {u"email"_s, u"البريد الإلكتروني"_s, value(&Users::userEmail)},
                  {u"phone"_s, u"رقم الهاتف"_s, value(&Users::userPhone)},
                  {u"badge"_s, u"الدور الوظيفي"_s, user ? (isOwner() ? u"مالك النظام"_s : u"موظف"_s) : dash}},
                 u"البيانات الشخصية"_s));
    // sectionColumn returns the layout, but the constructor and buildContent need the widget
    // around it, which can be added, shown and hidden.
    return column->parentWidget();
}

QWidget *SettingsScreen2::buildStoreContent()
{
    QVBoxLayout *column = sectionColumn(u"storeSection"_s, u"بيانات المتجر"_s, u"storefront"_s);
    const std::optional<Vendors> &vendor = AppGlobals::currentVendor;
    const auto value = [&](const std::optional<QString> Vendors::*field) {
        return fieldOrDash(vendor, field);
    };
    // Each value goes through fieldOrDash, so without a shop the card keeps its six rows and shows
    // a dash in each.
    column->addWidget(infoCard({{u"storefront"_s, u"اسم المتجر"_s, value(&Vendors::gymName)},
                                {u"email"_s, u"البريد الإلكتروني"_s, value(&Vendors::gymEmail)},
                                {u"phone"_s, u"الهاتف"_s, value(&Vendors::gymPhone)},
                                {u"location_on"_s, u"العنوان"_s, value(&Vendors::gymAddress)},
                                {u"public"_s, u"الدولة"_s, value(&Vendors::gymCountry)},
                                {u"payments"_s, u"العملة"_s, value(&Vendors::gymCurrency)}},
                               u"تفاصيل المتجر"_s));
    return column->parentWidget();
}

// Builds and opens the dialog and leaves the account untouched; signing out happens only in the
// click handler of the confirm button.
void SettingsScreen2::showLogoutDialog()
{
    auto *dialog = new AppDialog(this, true);
    dialog->setObjectName(u"logoutDialog"_s);
    auto *icon = new QLabel(dialog->card());
    icon->setPixmap(Icons::material(u"logout"_s, GlobalColors::error, 22));
    auto *title = new QLabel(u"تسجيل الخروج"_s, dialog->card());
    QFont tf = title->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title->setFont(tf);
    dialog->titleRow()->addWidget(icon);
    dialog->titleRow()->addWidget(title);
    dialog->titleRow()->addStretch(1);
    auto *question = new QLabel(u"هل أنت متأكد من تسجيل الخروج من الحساب؟"_s, dialog->card());
    dialog->describeAs(title->text(), question->text());
    question->setWordWrap(true);
    QFont qf = question->font();
    qf.setPixelSize(14);
    question->setFont(qf);
    dialog->content()->addWidget(question);
    auto *cancel = new QPushButton(u"إلغاء"_s, dialog->card());
    cancel->setObjectName(u"logoutCancel"_s);
    auto *leave = new QPushButton(u"خروج"_s, dialog->card());
    leave->setObjectName(u"logoutConfirm"_s);
    for (QPushButton *b : {cancel, leave}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
    }
    // The watch belongs to the dialog, not the page, since the callback uses pointers to the
    // dialog's own widgets.
    GlobalColors::watch(dialog, [dialog, title, question, cancel, leave] {
        const QString primary = css(GlobalColors::textPrimary(dialog));
        title->setStyleSheet(u"color: %1;"_s.arg(primary));
        question->setStyleSheet(u"color: %1;"_s.arg(css(GlobalColors::textSecondary(dialog))));
        cancel->setStyleSheet(
            u"QPushButton { background: transparent; color: %1; border: none; padding: 0 18px;"
            " font-size: 14px; font-weight: 600; }"
            "QPushButton:hover { color: %2; }"_s.arg(primary, css(GlobalColors::primaryLight)));
        leave->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                             " padding: 0 26px; font-size: 14px; font-weight: 700; }"
                             "QPushButton:hover { background: %2; }"_s.arg(
                                 css(GlobalColors::error), css(GlobalColors::error.darker(110))));
    });
    // Pushes both buttons to the far end of the row.
    dialog->actions()->addStretch(1);
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(leave);
    connect(cancel, &QPushButton::clicked, dialog, &AppDialog::dismiss);
    // The dialog is dismissed before signOut, which puts another root in the place of the page the
    // dialog was opened on.
    connect(leave, &QPushButton::clicked, this, [this, dialog] {
        dialog->dismiss();
        signOut();
    });
    dialog->open();
}

void SettingsScreen2::signOut()
{
    // May be null. The wipe and the clearing of the account still run then; only the error message
    // and the new root are left out.
    NavigatorHost *windowHost = AppNavigator::windowHost(this);
    // The wipe takes its turn in the store now, so the new root's token read comes after it.
    QPointer<QWidget> banner = windowHost;
    // The pointer is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, while the lambda object is gone at the end of this statement, possibly with the wipe
    // still waiting. The returned task is dropped, and the coroutine carries on without it.
    [](QPointer<QWidget> banner) -> QCoro::Task<> {
        // Nobody awaits the task, so a failure has to be reported from in here. It does not hold
        // up the sign-out, which has moved on by then or does so right after.
        try {
            co_await AppSecured::clear();
        } catch (const std::exception &) {
            // The host may have been destroyed during the wait; the QPointer is null in that case
            // and the message is skipped.
            if (banner)
                MySnackBar::show(banner, true, u"حدث خطأ أثناء مسح بيانات الدخول المحفوظة"_s);
        }
    }(banner);
    // Done before AppRoot is created, so the new root does not start with the old account still in
    // the globals.
    AppGlobals::forgetAccount();
    if (!windowHost)
        return;
    auto *root = new AppRoot(windowHost);
    // The old root, with this page and its holders, goes once the new one has faded in.
    windowHost->replaceTop(root, NavigatorAnimation::fadeAnimation);
}

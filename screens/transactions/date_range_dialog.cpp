/*
 * Lets the user pick a date range for the transactions list, from a button that shows the current
 * range and a dialog with presets and a calendar. The dialog works on its own copy, m_preset,
 * m_start and m_end: a preset writes it through selectPreset and a calendar click through
 * rangePicked, and render then refreshes the view. The cubit is changed only by apply and reset,
 * which store the range, call filterByDate and close the dialog. The calendar keeps a second copy
 * of the range for painting its cells, which selectPreset brings up to date with setRange.
 */
#include "screens/transactions/date_range_dialog.h"

#include "blocs/date_range.h"
#include "blocs/transactions_bloc/transactions_cubit.h"
#include "components/general/app_dialog.h"
#include "components/general/css.h"
#include "components/general/icons.h"
#include "components/general/isolated.h"
#include "components/general/plain_label.h"
#include "components/general/scrolling_column.h"
#include "models/app_clock.h"
#include "screens/transactions/transactions_table.h"
#include "src/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Straight-line blend of all four channels: t = 0 gives a and t = 1 gives b. The entries use it to
// follow their fade.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The keys have to match those of DatePresets letter for letter; a key not listed here, such as
// "Custom", gets the tune icon.
QString presetIcon(const QString &key)
{
    if (key == u"Today"_s)
        return u"today"_s;
    if (key == u"Yesterday"_s)
        return u"history"_s;
    if (key == u"Last 7 Days"_s)
        return u"date_range"_s;
    if (key == u"Last 30 Days"_s)
        return u"calendar_view_month"_s;
    if (key == u"This Month"_s)
        return u"event_note"_s;
    if (key == u"Last Month"_s)
        return u"calendar_month"_s;
    if (key == u"This Year"_s)
        return u"view_week"_s;
    return u"tune"_s;
}

} // namespace

// Keeps a plain pointer to the cubit, which therefore has to outlive the button.
DateRangeButton::DateRangeButton(QWidget *parent, TransactionsCubit *cubit)
    : QAbstractButton(parent)
    , m_cubit(cubit)
{
    setObjectName(u"dateRangeButton"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(38);
    // The width depends on the label, so a new text needs updateGeometry() for the layout as well
    // as a repaint.
    const auto follow = [this] {
        setAccessibleName(label());
        updateGeometry();
        update();
    };
    connect(m_cubit, &StateHolder::changed, this, follow);
    // The label text has its own signal, so the button follows it even when the cubit itself
    // reports no change.
    connect(&m_cubit->dateLabelController, &TextField::textChanged, this, follow);
    // Run once by hand, as no signal has come yet and the accessible name would be empty.
    follow();
    connect(this, &QAbstractButton::clicked, this, [this] { openDateRangeDialog(this, m_cubit); });
}

// An empty label text means that no range has been set, and the prompt to choose one is returned.
QString DateRangeButton::label() const
{
    const QString text = m_cubit->dateLabelController.text();
    return text.isEmpty() ? u"اختر نطاق تاريخ"_s : text;
}

// Used for both measuring and painting, so the width in sizeHint fits what is drawn.
QString DateRangeButton::shownLabel() const
{
    // Each date keeps its own order inside the right-to-left label.
    static const QRegularExpression date(u"[0-9]{4}-[0-9]{2}-[0-9]{2}"_s);
    const QString text = label();
    QString shown;
    qsizetype from = 0;
    // Copies the text between matches as it is and wraps each date. For "A 2025-01-01 B" the loop
    // adds "A " and the isolated date and sets from to 12; the return then adds " B".
    for (auto it = date.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        shown += text.mid(from, m.capturedStart() - from) + isolated(m.captured());
        from = m.capturedEnd();
    }
    // Adds what follows the last date; if there was no date, from is still 0 and this is the whole
    // text.
    return shown + text.mid(from);
}

QSize DateRangeButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    // Margin, icon and gap on each side are 12 + 18 + 8 = 38 px, and 16 px are spare, so the width
    // is the text plus 92. The font and these numbers have to stay in step with paintEvent.
    return QSize(12 + 18 + 8 + QFontMetrics(f).horizontalAdvance(shownLabel()) + 16 + 8 + 18 + 12, 38);
}

void DateRangeButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px border sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(GlobalColors::border(this), 1));
    p.setBrush(underMouse() ? GlobalColors::card(this).lighter(110) : GlobalColors::card(this));
    p.drawRoundedRect(box, 10, 10);
    // Right to left: the calendar at the right, the arrow at the left.
    const int mid = height() / 2;
    p.drawPixmap(width() - 12 - 18, mid - 9,
                 Icons::material(u"calendar_month"_s, GlobalColors::primaryLight, 18));
    p.drawPixmap(12, mid - 9, Icons::material(u"arrow_drop_down"_s, GlobalColors::textSecondary(this), 18));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(GlobalColors::textPrimary(this));
    // The same 38 px are kept free on both sides, so the label is centred in the whole button: at
    // a width of 300 it has 224 px.
    const QRect text(12 + 18 + 8, 0, width() - 2 * (12 + 18 + 8), height());
    QTextOption option(Qt::AlignCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(text, shownLabel(), option);
}

RangeCalendar::RangeCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setObjectName(u"rangeCalendar"_s);
    // Month and day names come from the locale, so they are English here although the rest of the
    // dialog is Arabic.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setFirstDayOfWeek(Qt::Sunday);
    // Bounds both the navigation and the dates that can be picked.
    setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setNavigationBarVisible(true);
    // The card shows through: the toolkit fills a calendar with the application's light window colour.
    setAutoFillBackground(false);
    // The buttons are found by the toolkit's internal names, so a missing one is skipped instead
    // of dereferenced.
    if (QToolButton *previous = previousMonthButton())
        previous->setAccessibleName(u"الشهر السابق"_s);
    if (QToolButton *next = nextMonthButton())
        next->setAccessibleName(u"الشهر التالي"_s);
    connect(this, &QCalendarWidget::clicked, this, &RangeCalendar::pick);
    // clicked stands for the mouse; activated adds the Enter key, so a range can be picked from
    // the keyboard too.
    connect(this, &QCalendarWidget::activated, this, &RangeCalendar::pick);
}

// Looks the button up by the name Qt gives it inside the calendar; null if there is no such child.
QToolButton *RangeCalendar::previousMonthButton() const
{
    return findChild<QToolButton *>(u"qt_calendar_prevmonth"_s);
}

QToolButton *RangeCalendar::nextMonthButton() const
{
    return findChild<QToolButton *>(u"qt_calendar_nextmonth"_s);
}

bool RangeCalendar::event(QEvent *event)
{
    // The base class goes first, because its handling of these events resets the arrow icons that
    // setArrows then replaces.
    const bool handled = QCalendarWidget::event(event);
    // The toolkit puts its own arrows back when the direction changes.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange)
        setArrows();
    return handled;
}

void RangeCalendar::setArrows()
{
    // Events can arrive before setColours has supplied a colour. Nothing is drawn then, and
    // setColours calls this method itself later.
    if (!m_text.isValid())
        return;
    // Each arrow points the way its month lies: the month before is at the right in right to left.
    const bool rtl = isRightToLeft();
    if (QToolButton *previous = previousMonthButton())
        previous->setIcon(Icons::materialIcon(rtl ? u"chevron_right"_s : u"chevron_left"_s, m_text, 22));
    if (QToolButton *next = nextMonthButton())
        next->setIcon(Icons::materialIcon(rtl ? u"chevron_left"_s : u"chevron_right"_s, m_text, 22));
}

// Shows a range set from outside. It does not emit rangePicked, so the dialog can call it for a
// preset without the choice turning into "Custom".
void RangeCalendar::setRange(const QDate &start, const QDate &end)
{
    m_start = start;
    m_end = end;
    // A half-finished pick is dropped, so the next click starts a new range.
    m_waitingForEnd = false;
    // Selecting the start also turns the calendar to its month; an invalid start leaves the shown
    // month alone.
    if (start.isValid())
        setSelectedDate(start);
    updateCells();
}

void RangeCalendar::setColours(const QColor &text, const QColor &secondary)
{
    // Stored first: setArrows and paintCell, both triggered below, read m_text.
    m_text = text;
    m_secondary = secondary;
    QTextCharFormat header;
    header.setForeground(secondary);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    header.setFont(f);
    setHeaderTextFormat(header);
    // Weekends keep the ordinary look: the toolkit paints them red by default.
    QTextCharFormat plain;
    plain.setForeground(text);
    setWeekdayTextFormat(Qt::Saturday, plain);
    setWeekdayTextFormat(Qt::Sunday, plain);
    for (int d = Qt::Monday; d <= Qt::Friday; ++d)
        setWeekdayTextFormat(Qt::DayOfWeek(d), plain);
    // The arrows are pictures tinted with the text colour, so they have to be made again for each
    // new colour.
    setArrows();
    updateCells();
}

// Clicks alternate between start and end. A click on the 10th gives 10 to 10, one on the 3rd then
// gives 3 to 10, and a third click starts over. The same day twice stays a range of one day.
void RangeCalendar::pick(QDate date)
{
    if (!m_waitingForEnd || !m_start.isValid()) {
        m_start = m_end = date;
        m_waitingForEnd = true;
    } else {
        m_end = date;
        // Clicking backwards is allowed. The swap keeps m_start no later than m_end, which the
        // test for days in between in paintCell relies on.
        if (m_end < m_start)
            std::swap(m_start, m_end);
        m_waitingForEnd = false;
    }
    updateCells();
    // Sent after the first click as well, with both dates equal, so a single day can be applied
    // without a second click.
    emit rangePicked(m_start, m_end);
}

// Draws the whole cell without calling the base class, so the toolkit's own selection mark does
// not appear.
void RangeCalendar::paintCell(QPainter *p, const QRect &rect, QDate date) const
{
    // The painter is shared with the other cells, so its pen, brush and font are put back at the
    // end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The grid also shows days of the months before and after; they are dimmed further down.
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool end = m_start.isValid() && (date == m_start || date == m_end);
    const bool between = m_start.isValid() && m_end.isValid() && date > m_start && date < m_end;
    const bool today = date == AppClock::now().date();
    // The band fills the cell's full width, so neighbouring days join into one strip, and is 3 px
    // short at top and bottom.
    if (between)
        p->fillRect(rect.adjusted(0, 3, 0, -3), GlobalColors::withOpacity(GlobalColors::primary, 0.14));
    // The disc fits the shorter side: a cell of 60 by 40 gives a diameter of 34.
    const int side = std::min(rect.width(), rect.height()) - 6;
    // QRect::center() names a whole pixel; adding 0.5 aims at the middle of that pixel.
    const QRectF disc(rect.center().x() - side / 2.0 + 0.5, rect.center().y() - side / 2.0 + 0.5, side, side);
    // An end of the range wins over today: if today is an end, it gets the filled disc and no
    // ring.
    if (end) {
        p->setPen(Qt::NoPen);
        p->setBrush(GlobalColors::primary);
        p->drawEllipse(disc);
    } else if (today) {
        p->setPen(QPen(GlobalColors::primary, 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(disc);
    }
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(today && !end ? QFont::Bold : QFont::Medium);
    p->setFont(f);
    // The same precedence as the shapes above; the palette colour serves only until setColours has
    // been called.
    QColor ink = end       ? QColor(Qt::white)
        : today            ? GlobalColors::primary
        : m_text.isValid() ? m_text
                           : palette().text().color();
    // An end outside the shown month keeps its full white, since it stands on a filled disc.
    if (!inMonth && !end)
        ink = GlobalColors::withOpacity(ink, 0.35);
    p->setPen(ink);
    p->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    p->restore();
}

PresetEntry::PresetEntry(const QString &key, const QString &label, const QString &icon, QWidget *parent)
    : ChoiceButton(label, icon, parent, {.fadeMs = 160})
    , m_key(key)
{
    setAccessibleName(label);
    // Spaces become underscores, so "Last 7 Days" is named "preset_Last_7_Days".
    setObjectName(u"preset_"_s + QString(key).replace(u' ', u'_'));
    setFixedHeight(36);
}

QSize PresetEntry::sizeHint() const
{
    return QSize(180, 36);
}

void PresetEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Progress of the selection fade, from 0 for an ordinary entry to 1 for the chosen one.
    const double t = level();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // At t = 0 the opacity is 0 as well, so an entry that is not chosen has no visible border.
    p.setPen(QPen(GlobalColors::withOpacity(GlobalColors::primary, 0.45 * t), 1.5));
    // The grey hover fill gives way to the accent fill halfway through the fade, so a chosen entry
    // does not change under the pointer.
    p.setBrush(underMouse() && t < 0.5 ? GlobalColors::withOpacity(GlobalColors::textSecondary(this), 0.08)
                                       : GlobalColors::withOpacity(GlobalColors::primary, 0.12 * t));
    p.drawRoundedRect(box, 10, 10);
    const QColor secondary = GlobalColors::textSecondary(this);
    const QColor iconInk = mix(secondary, GlobalColors::primary, t);
    p.drawPixmap(width() - 12 - 18, height() / 2 - 9, Icons::material(iconName(), iconInk, 18));
    // The check mark and the bold weight appear at once with chosen(); only the colours fade.
    if (chosen())
        p.drawPixmap(10, height() / 2 - 8, Icons::material(u"check"_s, GlobalColors::primaryLight, 16));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(chosen() ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(mix(GlobalColors::textPrimary(this), GlobalColors::primaryLight, t));
    QTextOption option(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    // At a width of 180 the text runs from 30 to 140: clear of the check mark, which ends at 26,
    // and 10 px before the icon at 150.
    p.drawText(QRectF(30, 0, width() - 30 - 12 - 18 - 10, height()), text(), option);
}

DateRangeDialog::DateRangeDialog(QWidget *context, TransactionsCubit *cubit)
    : QObject(context)
    , m_cubit(cubit)
    , m_dialog(new AppDialog(context, true))
{
    m_dialog->setObjectName(u"dateRangeDialog"_s);
    // This object is first a child of context, then moves under the dialog, so that it is
    // destroyed together with the dialog whose widgets it points to.
    setParent(m_dialog);
    QFrame *card = m_dialog->card();
    card->layout()->setContentsMargins(0, 0, 0, 0);
    // Relies on AppDialog giving its card a QVBoxLayout; the cast does not check it.
    static_cast<QVBoxLayout *>(card->layout())->setSpacing(0);
    // Keeps 48 px free in each direction. In an 800 by 600 dialog the card is 752 by 552; with
    // more room it stops at 860 by 580.
    const QSize room = m_dialog->size() - QSize(48, 48);
    card->setMinimumWidth(std::min(860, room.width()));
    card->setMaximumWidth(std::min(860, room.width()));
    card->setFixedHeight(std::min(580, room.height()));
    QVBoxLayout *content = m_dialog->content();
    content->setSpacing(0);

    // Header on the accent gradient.
    m_header = new QWidget(card);
    m_header->setObjectName(u"rangeHeader"_s);
    // Lets this plain widget paint the background that applyTheme sets in its style sheet.
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setFixedHeight(76);
    auto *headRow = new QHBoxLayout(m_header);
    headRow->setContentsMargins(22, 0, 16, 0);
    headRow->setSpacing(12);
    m_headerIcon = new QLabel(m_header);
    m_headerIcon->setPixmap(Icons::material(u"date_range"_s, Qt::white, 26));
    headRow->addWidget(m_headerIcon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = plainLabel(u"اختر نطاق التاريخ"_s, m_header);
    m_rangeText = plainLabel(QString(), m_header);
    m_rangeText->setObjectName(u"rangeText"_s);
    // Digits would pull the text to the left of a right-to-left header.
    m_rangeText->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    titles->addWidget(m_title);
    titles->addWidget(m_rangeText);
    headRow->addLayout(titles, 1);
    m_closeButton = new QPushButton(m_header);
    m_closeButton->setObjectName(u"rangeClose"_s);
    m_closeButton->setAccessibleName(u"إغلاق"_s);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setFixedSize(34, 34);
    m_closeButton->setIcon(Icons::materialIcon(u"close"_s, Qt::white, 20));
    headRow->addWidget(m_closeButton);
    // Closing this way leaves the cubit's range and filter as they were.
    connect(m_closeButton, &QPushButton::clicked, m_dialog, &AppDialog::dismiss);
    content->addWidget(m_header);

    // Body: the presets at the reading start, the calendar beside them.
    auto *body = new QWidget(card);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(16, 16, 16, 8);
    bodyRow->setSpacing(16);
    const ScrollingColumn side = scrollingColumn(body, u"rangeSide"_s, u"rangeSideList"_s, {0, 0, 4, 0}, 2);
    auto *sideScroll = m_sideScroll = side.scroll;
    sideScroll->setFixedWidth(196);
    m_side = side.body;
    QVBoxLayout *sideColumn = side.column;
    QString group;
    for (const DatePresets::Preset &preset : DatePresets::all()) {
        // A caption is added where the group name changes, so presets of one group have to stand
        // next to each other in DatePresets. A switch to an empty group gives a 10 px gap instead;
        // presets without a group at the very start get neither.
        if (preset.group != group) {
            if (preset.group.isEmpty()) {
                sideColumn->addSpacing(10);
            } else {
                auto *caption = plainLabel(preset.group, m_side);
                m_captions.append(caption);
                sideColumn->addWidget(caption);
            }
            group = preset.group;
        }
        auto *entry = new PresetEntry(preset.key, preset.label, presetIcon(preset.key), m_side);
        // The key is copied into the handler, because preset refers to the loop's current element
        // only.
        connect(entry, &QAbstractButton::clicked, this, [this, key = preset.key] { selectPreset(key); });
        sideColumn->addWidget(entry);
        m_entries.append(entry);
    }
    // Takes up the height left over, so the entries stay together at the top.
    sideColumn->addStretch(1);
    sideScroll->setWidget(m_side);
    bodyRow->addWidget(sideScroll);
    m_calendar = new RangeCalendar(body);
    bodyRow->addWidget(m_calendar, 1);
    // Does not pass the range back with setRange: that would end the calendar's wait for a second
    // click, and a range of several days could not be picked.
    connect(m_calendar, &RangeCalendar::rangePicked, this, [this](const QDate &start, const QDate &end) {
        m_preset = u"Custom"_s;
        // The calendar deals in whole days, so both ends become midnight at the start of their
        // day.
        m_start = QDateTime(start, QTime(0, 0));
        m_end = QDateTime(end, QTime(0, 0));
        render();
    });
    content->addWidget(body, 1);

    // Footer: the day count and the two buttons.
    auto *footer = new QWidget(card);
    footer->setObjectName(u"rangeFooter"_s);
    auto *footRow = new QHBoxLayout(footer);
    footRow->setContentsMargins(20, 10, 20, 16);
    footRow->setSpacing(10);
    m_infoIcon = new QLabel(footer);
    footRow->addWidget(m_infoIcon);
    m_countText = plainLabel(QString(), footer);
    m_countText->setObjectName(u"rangeCount"_s);
    footRow->addWidget(m_countText, 1);
    m_reset = new QPushButton(u"إعادة تعيين"_s, footer);
    m_reset->setObjectName(u"rangeReset"_s);
    m_apply = new QPushButton(u"تطبيق"_s, footer);
    m_apply->setObjectName(u"rangeApply"_s);
    for (QPushButton *b : {m_reset, m_apply}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(38);
    }
    footRow->addWidget(m_reset);
    footRow->addWidget(m_apply);
    connect(m_reset, &QPushButton::clicked, this, &DateRangeDialog::reset);
    connect(m_apply, &QPushButton::clicked, this, &DateRangeDialog::apply);
    content->addWidget(footer);

    // The holder's range, shown as it is.
    m_start = m_cubit->dateRange.start;
    m_end = m_cubit->dateRange.end;
    m_calendar->setRange(m_start->date(), m_end->date());
    // Comes after all the widgets have been built, because applyTheme uses the header, the side
    // list, the calendar and the footer without null checks.
    GlobalColors::watch(card, [this] { applyTheme(); });
    render();
}

// Finds the entry by its exact key; null if no preset has it.
PresetEntry *DateRangeDialog::entry(const QString &key) const
{
    for (PresetEntry *e : m_entries)
        if (e->key() == key)
            return e;
    return nullptr;
}

// Marks the preset and works out its dates from the current time. A key without a range of its own
// only moves the highlight and keeps the dates shown.
void DateRangeDialog::selectPreset(const QString &key)
{
    m_preset = key;
    if (const auto range = DatePresets::range(key, AppClock::now())) {
        m_start = range->start;
        m_end = range->end;
        // setRange sends no rangePicked, so m_preset keeps the key set above.
        m_calendar->setRange(m_start->date(), m_end->date());
    }
    render();
}

void DateRangeDialog::apply()
{
    // The same condition that render uses to enable the button, checked again for calls that come
    // another way.
    if (!m_start || !m_end)
        return;
    // Stored before filterByDate, which takes no arguments and so has to find the range in the
    // cubit.
    m_cubit->dateRange = {*m_start, *m_end};
    m_cubit->filterByDate();
    m_dialog->dismiss();
}

void DateRangeDialog::reset()
{
    // now() is called once for both ends, so start and end are exactly equal.
    m_cubit->dateRange.start = m_cubit->dateRange.end = AppClock::now();
    // With the text empty, DateRangeButton::label() falls back to its prompt.
    m_cubit->dateLabelController.clear();
    m_cubit->filterByDate();
    m_dialog->dismiss();
}

// A missing end is passed on as an invalid QDateTime, so the wording for that case is left to
// DatePresets.
QString DateRangeDialog::formatRange() const
{
    return DatePresets::formatRange(m_start.value_or(QDateTime()), m_end.value_or(QDateTime()));
}

// Brings the entries, both texts and the apply button in line with m_preset, m_start and m_end; it
// has to be called after any change to them.
void DateRangeDialog::render()
{
    // Each entry is told whether it is chosen, so the previous one is cleared in the same pass.
    for (PresetEntry *e : std::as_const(m_entries))
        e->setChosen(e->key() == m_preset);
    m_rangeText->setText(formatRange());
    m_countText->setText(
        DatePresets::dayCountText(m_start.value_or(QDateTime()), m_end.value_or(QDateTime())));
    m_apply->setEnabled(m_start && m_end);
}

// Sets every colour of the dialog again, so it can run any number of times as the theme changes.
void DateRangeDialog::applyTheme()
{
    const QColor secondary = GlobalColors::textSecondary(m_dialog),
                 primaryText = GlobalColors::textPrimary(m_dialog);
    const QColor border = GlobalColors::border(m_dialog);
    // The gradient runs from the top right, the reading start, to the bottom left. The radius of
    // 17 makes the 34 px close button a circle.
    m_header->setStyleSheet(
        u"#rangeHeader { background: qlineargradient(x1:1, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);"
        u" border-top-left-radius: 20px; border-top-right-radius: 20px; }"
        u"QLabel { background: transparent; }"
        u"QPushButton { background: rgba(255,255,255,0.16); border: none; border-radius: 17px; }"
        u"QPushButton:hover { background: rgba(255,255,255,0.28); }"_s.arg(css(GlobalColors::primary),
                                                                           css(GlobalColors::primaryLight)));
    m_title->setStyleSheet(u"color: white; font-size: 17px; font-weight: 700;"_s);
    m_rangeText->setStyleSheet(u"color: rgba(255,255,255,0.85); font-size: 12px;"_s);
    for (QLabel *caption : std::as_const(m_captions))
        caption->setStyleSheet(
            u"color: %1; font-size: 11px; font-weight: 700; padding: 6px 4px 2px 4px;"_s.arg(css(secondary)));
    // The parent here is the scroll area's viewport, since setWidget has moved m_side into it.
    m_side->parentWidget()->setStyleSheet(u"background: transparent;"_s);
    m_sideScroll->setStyleSheet(GlobalColors::pageSheet(m_dialog, 6, 1));
    m_side->setStyleSheet(u"#rangeSideList { background: transparent; }"_s);
    // Hands over the colours that style sheets cannot reach: the painted cells, the header format
    // and the arrow icons.
    m_calendar->setColours(primaryText, secondary);
    m_calendar->setStyleSheet(
        u"QCalendarWidget QWidget#qt_calendar_navigationbar { background: transparent; }"
        u"QCalendarWidget QToolButton { color: %1; background: transparent; border: none; font-size: 15px;"
        u" font-weight: 700; padding: 4px 8px; }"
        u"QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }"
        u"QCalendarWidget QToolButton:hover { background: %4; border-radius: 8px; }"
        u"QCalendarWidget QSpinBox { color: %1; background: %2; border: 1px solid %3; }"
        u"QCalendarWidget QTableView { background: transparent; border: none; outline: 0;"
        u" alternate-background-color: transparent; selection-background-color: transparent; color: %1; }"_s
            .arg(css(primaryText), css(GlobalColors::surface(m_dialog)), css(border),
                 css(GlobalColors::withOpacity(secondary, 0.12))));
    // The navigation bar and the grid are internal children of the calendar, found by the
    // toolkit's names and skipped when absent.
    if (auto *bar = m_calendar->findChild<QWidget *>(u"qt_calendar_navigationbar"_s)) {
        bar->setAutoFillBackground(false);
        bar->setStyleSheet(u"#qt_calendar_navigationbar { background: transparent; }"_s);
    }
    // The month grid shows the card through it.
    if (auto *view = m_calendar->findChild<QTableView *>(u"qt_calendar_calendarview"_s)) {
        // The selection stays transparent because paintCell already marks the range.
        view->setStyleSheet(
            u"QTableView { background-color: %1; alternate-background-color: %1; border: none;"
            u" selection-background-color: transparent; outline: 0; }"_s.arg(
                css(GlobalColors::card(m_dialog))));
        view->viewport()->setAutoFillBackground(false);
    }
    m_infoIcon->setPixmap(Icons::material(u"info_outline"_s, GlobalColors::primaryLight, 18));
    m_countText->setStyleSheet(u"color: %1; font-size: 13px; font-weight: 600;"_s.arg(css(secondary)));
    m_reset->setStyleSheet(
        u"QPushButton { background: transparent; color: %1; border: 1.5px solid %2;"
        u" border-radius: 10px; padding: 0 18px; font-size: 13px; font-weight: 600; }"
        u"QPushButton:hover { background: %3; }"_s.arg(css(primaryText), css(border),
                                                       css(GlobalColors::withOpacity(secondary, 0.1))));
    m_apply->setIcon(Icons::materialIcon(u"check"_s, Qt::white, 18));
    m_apply->setStyleSheet(TxLook::primaryButtonSheet(u" padding: 0 22px;"_s));
}

// The returned object belongs to its dialog, so callers must not delete it or use it once the
// dialog is gone.
DateRangeDialog *openDateRangeDialog(QWidget *context, TransactionsCubit *cubit)
{
    auto *d = new DateRangeDialog(context, cubit);
    d->dialog()->open();
    return d;
}

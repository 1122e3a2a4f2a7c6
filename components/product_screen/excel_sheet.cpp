/*
 * Runs the import dialog as three pages in a stack: pick a workbook, map its columns, then review
 * the rows and upload them. _step decides the page and what the main button does; the coroutines
 * pickFile and upload set _reading and _uploading, and render turns the step, these flags, the
 * holder's state and the model's row count into what the widgets show. Data goes from the parsed
 * file into _sheet and _mapping, then as rows into _model, and from there to the holder. Parsing
 * runs on another thread, which the destructor tells to stop through _cancelRead.
 */
#include "components/product_screen/excel_sheet.h"

#include "blocs/products_bloc/products_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/icons.h"
#include "components/general/painted_row_delegate.h"
#include "components/general/row_fade.h"
#include "components/general/row_table.h"
#include "components/general/user_may.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QApplication>
#include <QComboBox>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fixed colours that carry meaning.
const QColor &accent = GlobalColors::primary;
// A reference like the accent above: no copy is made at start-up, and the colour is read where it
// is used.
const QColor &green = GlobalColors::success;
const QColor &red = GlobalColors::error;
const QColor &blue = GlobalColors::info;

// Builds the colour text for style sheets, with alpha from 0 to 1: red 10, green 20, blue 30 at
// 0.5 gives "rgba(10,20,30,0.5)".
QString rgba(const QColor &c, double alpha = 1.0)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

// One slot for the whole process. setNextFileName fills it and the next pickFile empties it, so a
// path stands in for the file chooser for a single pick.
std::optional<QString> &nextFileName()
{
    static std::optional<QString> value;
    return value;
}

// Shares of the table's width for the six text columns in Field order, 15 in total. The delete
// column has a fixed width and so no share.
const int weights[] = {4, 2, 2, 2, 3, 2};

// ---- Step indicator -------------------------------------------------------------------------

class StepIndicator : public QWidget
{
public:
    // The height leaves room for circles centred at y 20 and captions from y 38 to 60.
    explicit StepIndicator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(64);
    }
    void setCurrent(int step)
    {
        _current = step;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QString labels[] = {u"اختيار الملف"_s, u"ربط الأعمدة"_s, u"مراجعة وتعديل"_s};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = GlobalColors::border(this);
        const QColor secondary = GlobalColors::textSecondary(this);
        const int r = 14;
        const int slot = width() / 3;
        // Middle of step i's third of the width, mirrored when the layout runs right to left. At a
        // width of 600 the centres are 100, 300 and 500, or 500, 300 and 100 mirrored.
        const auto centre = [&](int i) {
            const int fromLeft = slot * i + slot / 2;
            return layoutDirection() == Qt::RightToLeft ? width() - fromLeft : fromLeft;
        };
        for (int i = 0; i < 2; ++i) {
            // Line i joins steps i and i + 1 and turns green once step i is done.
            p.setPen(QPen(i < _current ? QColor(green.red(), green.green(), green.blue(), 128) : border, 2));
            const int a = centre(i), b = centre(i + 1);
            // The line stops 6 pixels short of both circles. The signs depend on which end lies
            // further right: mirrored centres 500 and 300 give a line from 480 to 320.
            p.drawLine(QPoint(a + (b > a ? r + 6 : -r - 6), 20), QPoint(b + (b > a ? -r - 6 : r + 6), 20));
        }
        for (int i = 0; i < 3; ++i) {
            const QRect circle(centre(i) - r, 20 - r, 2 * r, 2 * r);
            QFont f = font();
            // Steps before the current one get a tick, the current one is filled with its number,
            // and later ones are outlined. The bold font chosen for the current step reaches its
            // caption alone, since the number is already drawn when the painter takes the font.
            if (i < _current) {
                p.setPen(Qt::NoPen);
                p.setBrush(green);
                p.drawEllipse(circle);
                p.setPen(Qt::white);
                p.drawPixmap(circle.adjusted(6, 6, -6, -6), Icons::material(u"check"_s, Qt::white, 16));
            } else if (i == _current) {
                p.setPen(Qt::NoPen);
                p.setBrush(accent);
                p.drawEllipse(circle);
                p.setPen(Qt::white);
                p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
                f.setBold(true);
            } else {
                p.setPen(QPen(GlobalColors::withOpacity(border, 0.6), 1));
                p.setBrush(GlobalColors::card(this));
                p.drawEllipse(circle);
                p.setPen(secondary);
                p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
            }
            p.setFont(f);
            p.setPen(i == _current ? GlobalColors::textPrimary(this) : secondary);
            p.drawText(QRect(centre(i) - slot / 2, 38, slot, 22), Qt::AlignCenter, labels[i]);
            p.setFont(font());
        }
    }

private:
    int _current = 0;
};

// ---- Review table look ----------------------------------------------------------------------

class ReviewDelegate : public PaintedRowDelegate
{
public:
    // Lines alternate between the surface and the card at 40 %; the line under the pointer is
    // tinted with the accent (fading over 120 ms) and carries its bar.
    explicit ReviewDelegate(QTableView *view)
        : PaintedRowDelegate(view,
                             {.rowHeight = 42,
                              .fadeMs = 120,
                              .levels = {.selected = {RowPaint::Tint::primary, 26.0 / 255.0},
                                         .odd = {RowPaint::Tint::card, 0.4},
                                         .even = {RowPaint::Tint::surface, 1}},
                              .divider = {.share = 0}})
        , _deleteOpacity(new RowFade(view, 150))
    {
        // The fades are kept by row number, and after a reset the same number can stand for
        // another product, so both sets are dropped. The view must have its model before this
        // constructor runs, as the connections are made to that model.
        connect(view->model(), &QAbstractItemModel::modelReset, this, &PaintedRowDelegate::clearFades);
        connect(view->model(), &QAbstractItemModel::modelReset, _deleteOpacity, &RowFade::clear);
        view->setMouseTracking(true);
        trackHoveredRow(view, [this](int row) { setHoveredRow(row); });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setPlaceholderText(hint(index.column()));
        const int column = index.column();
        // The validators hold back other characters while the user types. Texts from the sheet do
        // not pass through them; numCell has already brought those to a number or an empty text.
        if (column == BulkImport::price || column == BulkImport::cost)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
        else if (column == BulkImport::quota)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
        if (column == BulkImport::price || column == BulkImport::cost || column == BulkImport::quota)
            edit->setInputMethodHints(column == BulkImport::quota ? Qt::ImhDigitsOnly
                                                                  : Qt::ImhFormattedNumbersOnly);
        // Edits go into the row at once.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [this, edit] { const_cast<ReviewDelegate *>(this)->commitData(edit); });
        return edit;
    }

protected:
    // The line under the pointer is the marked one: the tint and the bar.
    RowPaint::State stateOf(int row) const override { return {.selected = row == hoveredRow()}; }

    void paintCell(QPainter *p, const Cell &cell) const override
    {
        // The field's outline is drawn sharp, as a line of pixels.
        p->setRenderHint(QPainter::Antialiasing, false);
        const QRect &r = cell.rect;
        if (cell.column == ReviewModel::deleteColumn) {
            // Faint but for the line under the pointer, changing over 150 ms.
            p->setOpacity(
                _deleteOpacity->colour(cell.row, QColor(0, 0, 0, cell.row == hoveredRow() ? 255 : 77))
                    .alphaF());
            const QRect icon(r.center() - QPoint(9, 9), QSize(18, 18));
            p->drawPixmap(icon, Icons::material(u"delete_outline"_s, red, 18));
            return;
        }
        const QString text = view()->model()->index(cell.row, cell.column).data().toString();
        const QRect inner = r.adjusted(4, 4, -4, -4);
        p->setPen(QPen(GlobalColors::border(view()), 1));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(inner, 6, 6);
        // An empty cell shows the same hint as its editor's placeholder, in the secondary colour
        // to set it apart from a real value.
        p->setPen(text.isEmpty() ? cell.secondary : cell.text);
        const QString shown = text.isEmpty() ? hint(cell.column) : text;
        // The text is shortened to inner.width() - 12, which is the width left by the 6 pixels
        // taken off at both sides of the drawing rectangle.
        p->drawText(inner.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeading,
                    QFontMetrics(cell.base).elidedText(shown, Qt::ElideRight, inner.width() - 12));
    }

private:
    static QString hint(int column)
    {
        static const QString hints[] = {u"اسم المنتج"_s, u"كود"_s, u"0.00"_s, u"0.00"_s, u"قسم"_s, u"0"_s};
        // A column outside the six texts gets an empty hint instead of a read past the array.
        return column >= 0 && column < BulkImport::fieldCount ? hints[column] : QString();
    }

    RowFade *_deleteOpacity;
};

QPushButton *actionButton(const QString &text, const QString &icon, const QColor &colour, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // The 18 pixel picture plus 8 pixels of space toward the text make the icon size of 26 by 18
    // set below.
    b->setIcon(Icons::beforeText(Icons::material(icon, colour, 18), 8));
    b->setIconSize(QSize(26, 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        u"QPushButton{color:%1;background:%2;border:none;border-radius:8px;padding:6px 12px;}"_s.arg(
            colour.name(), rgba(colour, 0.1)));
    return b;
}

} // namespace

// ---- Dialog ---------------------------------------------------------------------------------

void BulkImportDialog::setNextFileName(const QString &path)
{
    nextFileName() = path;
}

// _model is created in the initialiser list because buildPreviewStep already connects to it and
// hands it to the table. The dialog is the parent of the model, the timers and the widgets, so
// they go when it goes.
BulkImportDialog::BulkImportDialog(QWidget *context, ProductsCubit *cubit)
    : AppDialog(context, false)
    , _cubit(cubit)
    , _model(new ReviewModel(this))
{
    setObjectName(u"bulkImportDialog"_s);
    card()->setMaximumWidth(1100);
    QVBoxLayout *layout = content();
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    _stepIndicator = new StepIndicator(this);
    layout->addWidget(_stepIndicator);
    _body = new QStackedWidget(this);
    // The pages are added in the order of Step, since setStep uses the step's value as the page
    // index.
    _body->addWidget(buildPickStep());
    _body->addWidget(buildMapStep());
    _body->addWidget(buildPreviewStep());
    layout->addWidget(_body, 1);
    layout->addWidget(buildFooter());

    // The message bar is a child of the card but belongs to none of its layouts. It floats over
    // the page, and placeSnack has to give it its geometry.
    _snackBar = new QFrame(card());
    _snackBar->setObjectName(u"messageBar"_s);
    auto *snackRow = new QHBoxLayout(_snackBar);
    snackRow->setContentsMargins(14, 10, 14, 10);
    _snackIcon = new QLabel(_snackBar);
    Accessibility::markImage(_snackIcon, 20);
    snackRow->addWidget(_snackIcon);
    _snackText = new QLabel(_snackBar);
    _snackText->setObjectName(u"messageText"_s);
    _snackText->setWordWrap(true);
    snackRow->addWidget(_snackText, 1);
    Accessibility::markNotice(_snackBar);
    _snackBar->hide();
    _snackTimer = new QTimer(this);
    // One shot per message: snack starts the timer again, so a message that replaces another still
    // gets its full three seconds.
    _snackTimer->setSingleShot(true);
    _snackTimer->setInterval(3000);
    connect(_snackTimer, &QTimer::timeout, _snackBar, &QWidget::hide);

    _spin = new QTimer(this);
    _spin->setInterval(60);
    // Each tick turns the spinner by 30 degrees, so a full turn takes 12 ticks, or 720 ms. render
    // starts and stops the timer.
    connect(_spin, &QTimer::timeout, this, [this] {
        _spinAngle = (_spinAngle + 30) % 360;
        _main->setIcon(Icons::beforeText(Icons::spinner(_spinAngle), 8));
    });
    card()->installEventFilter(this);
    _table->viewport()->installEventFilter(this);
    // Connected after the pages and the footer are built, because render writes to widgets in all
    // of them.
    connect(_model, &ReviewModel::listChanged, this, &BulkImportDialog::render);
    GlobalColors::watch(this, [this] { applyTheme(); });
    if (_cubit)
        connect(_cubit, &StateHolder::changed, this, &BulkImportDialog::render);
    render();
    fitSize();
}

BulkImportDialog::~BulkImportDialog()
{
    // A read may still be running on its own thread. It holds its own copy of this handle and
    // looks at the flag when the parser reports progress, so it ends early without touching the
    // dialog.
    _cancelRead->store(true);
}

QWidget *BulkImportDialog::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *badge = new QLabel(header);
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::material(u"upload_file"_s, green, 24));
    badge->setStyleSheet(u"background:%1;border-radius:12px;"_s.arg(rgba(green, 0.15)));
    row->addWidget(badge);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(u"استيراد منتجات من إكسل"_s, header);
    title->setObjectName(u"dialogTitle"_s);
    QFont f = title->font();
    // The application's font has a size in pixels; one in points has none (-1).
    if (f.pixelSize() > 0)
        f.setPixelSize(qRound(f.pixelSize() * 1.25));
    else
        f.setPointSizeF(f.pointSizeF() * 1.25);
    f.setBold(true);
    title->setFont(f);
    auto *subtitle = new QLabel(u"استيراد متعدد بدون تكرار"_s, header);
    subtitle->setObjectName(u"secondaryText"_s);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles);
    row->addStretch();
    _countBadge = new QLabel(header);
    _countBadge->setObjectName(u"countBadge"_s);
    _countBadge->setStyleSheet(u"background:%1;color:%2;border-radius:10px;padding:4px 10px;"_s.arg(
        rgba(green, 0.15), green.name()));
    row->addWidget(_countBadge, 0, Qt::AlignVCenter);
    auto *close = new QPushButton(header);
    close->setIcon(Icons::materialIcon(u"close"_s, GlobalColors::textSecondary(this), 20));
    close->setObjectName(u"closeButton"_s);
    close->setAccessibleName(u"إغلاق"_s);
    close->setFixedSize(36, 36);
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &AppDialog::dismiss);
    row->addWidget(close, 0, Qt::AlignVCenter);
    return header;
}

QWidget *BulkImportDialog::buildPickStep()
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    _pickZone = new QPushButton(u"اضغط لاختيار ملف Excel"_s, page);
    _pickZone->setIcon(Icons::materialIcon(u"upload_file"_s, accent, 40));
    _pickZone->setIconSize(QSize(40, 40));
    _pickZone->setObjectName(u"pickZone"_s);
    _pickZone->setCursor(Qt::PointingHandCursor);
    _pickZone->setMinimumHeight(170);
    _pickZone->setStyleSheet(
        u"QPushButton{border:2px dashed %1;border-radius:16px;background:%2;font-size:15px;}"_s.arg(
            rgba(accent, 0.6), rgba(accent, 0.06)));
    // The lambda drops the task that pickFile returns; a QCoro coroutine runs on without its task
    // object. The guard on _reading inside pickFile handles a second start.
    connect(_pickZone, &QPushButton::clicked, this, [this] { pickFile(); });
    col->addWidget(_pickZone);
    _readProgress = new QProgressBar(page);
    _readProgress->setObjectName(u"readProgress"_s);
    _readProgress->setRange(0, 100);
    // QProgressBar replaces %p with the percentage; the sign after it is printed as it stands.
    _readProgress->setFormat(u"جارٍ قراءة الملف… %p%"_s);
    _readProgress->hide();
    col->addWidget(_readProgress);

    auto *tips = new QFrame(page);
    tips->setObjectName(u"tips"_s);

    auto *tipCol = new QVBoxLayout(tips);
    auto *tipTitle = new QLabel(u"نصائح لملف Excel مثالي"_s, tips);
    QFont bold = tipTitle->font();
    bold.setBold(true);
    tipTitle->setFont(bold);
    tipCol->addWidget(tipTitle);
    for (const QString &tip : {u"ضع أسماء الأعمدة في أول صف"_s,
                               u"الأعمدة المدعومة: الاسم · الكود · السعر · التكلفة · القسم · الكمية"_s,
                               u"المنتجات التي لها كود مكرر في النظام سيتم تخطيها تلقائياً"_s}) {
        auto *line = new QHBoxLayout;
        auto *check = new QLabel(tips);
        check->setPixmap(Icons::material(u"check_circle"_s, green, 16));
        line->addWidget(check);
        auto *text = new QLabel(tip, tips);
        text->setWordWrap(true);
        line->addWidget(text, 1);
        tipCol->addLayout(line);
    }
    col->addWidget(tips);
    col->addStretch();
    return page;
}

QWidget *BulkImportDialog::buildMapStep()
{
    // These two arrays, and _combos, _badges and _mapRows filled in the loop below, are all
    // indexed by Field. Another field needs its entry at the same place in each array.
    static const QString labels[]
        = {u"اسم المنتج"_s, u"الكود"_s, u"سعر البيع"_s, u"التكلفة"_s, u"القسم"_s, u"الكمية"_s};
    static const QString icons[]
        = {u"label"_s, u"qr_code"_s, u"sell"_s, u"money_off"_s, u"category"_s, u"inventory_2"_s};
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    _loadedBanner = new QLabel(page);
    _loadedBanner->setObjectName(u"loadedBanner"_s);
    _loadedBanner->setStyleSheet(
        u"background:%1;color:%2;border-radius:10px;padding:10px;"_s.arg(rgba(green, 0.12), green.name()));
    col->addWidget(_loadedBanner);
    col->addWidget(new QLabel(u"اربط كل حقل بالعمود المناسب من ملف Excel:"_s, page));
    for (int f = 0; f < BulkImport::fieldCount; ++f) {
        auto *line = new QFrame(page);
        line->setObjectName(u"mapRow"_s);
        auto *row = new QHBoxLayout(line);
        auto *icon = new QLabel(line);
        icon->setPixmap(Icons::material(icons[f], accent, 20));
        icon->setFixedWidth(28);
        row->addWidget(icon);
        // The star goes to the name alone, the one mapping parseProducts insists on. The span
        // makes the label show rich text, which colours just the star.
        auto *label = new QLabel(f == BulkImport::name
                                     ? labels[f] + u" <span style='color:%1'>*</span>"_s.arg(red.name())
                                     : labels[f],
                                 line);
        label->setMinimumWidth(110);
        row->addWidget(label);
        auto *arrow = new QLabel(line);
        arrow->setPixmap(Icons::material(u"arrow_back"_s, GlobalColors::textSecondary(this), 18));
        row->addWidget(arrow);
        auto *combo = new QComboBox(line);
        combo->setObjectName(u"mapping_"_s + BulkImport::key(BulkImport::Field(f)));
        combo->setAccessibleName(labels[f]);
        combo->setPlaceholderText(u"لا شيء / تخطي"_s);
        combo->setMinimumWidth(220);
        // activated fires on a choice by the user and not when renderMapping refills the box and
        // sets its index, so refilling does not call back into setMapping. Index 0 is the skip
        // entry and clears the field; other entries carry the full header as their data.
        connect(combo, &QComboBox::activated, this, [this, combo, f](int index) {
            setMapping(BulkImport::Field(f),
                       index <= 0 ? std::nullopt : std::optional<QString>(combo->itemData(index).toString()));
        });
        row->addWidget(combo, 1);
        auto *badge = new QLabel(line);
        badge->setMinimumWidth(70);
        badge->setAlignment(Qt::AlignCenter);
        row->addWidget(badge);
        _combos.append(combo);
        _badges.append(badge);
        _mapRows.append(line);
        col->addWidget(line);
    }
    col->addStretch();
    scroll->setWidget(page);
    return scroll;
}

QWidget *BulkImportDialog::buildPreviewStep()
{
    auto *page = new QWidget(this);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    _search = new QLineEdit(page);
    _search->setObjectName(u"searchField"_s);
    _search->setPlaceholderText(u"ابحث في المنتجات..."_s);
    _search->setClearButtonEnabled(true);
    _search->addAction(Icons::materialIcon(u"search"_s, GlobalColors::textSecondary(this), 18),
                       QLineEdit::LeadingPosition);
    // The model keeps the search and lists again by itself; its listChanged then brings the counts
    // and the empty view up to date through render.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) { _model->setSearch(text); });
    tools->addWidget(_search, 1);
    _deleteResults = actionButton(QString(), u"delete_sweep"_s, red, page);
    _deleteResults->setObjectName(u"deleteResults"_s);
    connect(_deleteResults, &QPushButton::clicked, this, [this] {
        // The model goes first and needs its search intact to know which rows are listed; clearing
        // the field first would list every row and then remove them all. The model has emptied its
        // own search by the time the field is cleared, so setSearch returns early.
        _model->removeAllListed();
        _search->clear();
    });
    tools->addWidget(_deleteResults);
    auto *add = actionButton(u"إضافة صف"_s, u"add"_s, green, page);
    add->setObjectName(u"addRow"_s);
    connect(add, &QPushButton::clicked, _model, &ReviewModel::addRow);
    tools->addWidget(add);
    col->addLayout(tools);

    _table = new QTableView(page);
    _table->setObjectName(u"reviewTable"_s);
    // The model has to be set before the delegate is made, whose constructor connects to
    // view->model().
    _table->setModel(_model);
    _table->setItemDelegate(new ReviewDelegate(_table));
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setDefaultSectionSize(42);
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    _table->setShowGrid(false);
    // Selection is off because the highlight follows the pointer. With all edit triggers on, a
    // single click on a text opens its editor.
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    _table->setFrameShape(QFrame::NoFrame);
    // eventFilter sizes the columns to fill the viewport exactly, so there is nothing to scroll
    // sideways.
    _table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cells in the delete column are enabled but not editable, so a click there opens no editor.
    // The index is a row of the listed ones, which is what removeListed takes.
    connect(_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == ReviewModel::deleteColumn)
            _model->removeListed(index.row());
    });
    col->addWidget(_table, 1);

    // Takes the same space as the table: both have a stretch of 1, and render shows one and hides
    // the other.
    _noResults = new QWidget(page);
    _noResults->setObjectName(u"noResults"_s);
    auto *empty = new QVBoxLayout(_noResults);
    empty->addStretch();
    auto *emptyIcon = new QLabel(_noResults);
    emptyIcon->setPixmap(Icons::material(u"search_off"_s, GlobalColors::textSecondary(this), 48));
    emptyIcon->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyIcon);
    auto *emptyText = new QLabel(u"لا توجد نتائج"_s, _noResults);
    emptyText->setObjectName(u"secondaryText"_s);
    emptyText->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyText);
    empty->addStretch();
    col->addWidget(_noResults, 1);
    return page;
}

QWidget *BulkImportDialog::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    _back = new QPushButton(u"رجوع"_s, footer);
    _back->setIcon(
        Icons::beforeText(Icons::material(u"arrow_forward"_s, GlobalColors::textPrimary(this), 18), 8));
    _back->setIconSize(QSize(26, 18));
    _back->setObjectName(u"backButton"_s);
    connect(_back, &QPushButton::clicked, this, &BulkImportDialog::goBack);
    row->addWidget(_back);
    row->addStretch();
    auto *cancel = new QPushButton(u"إلغاء"_s, footer);
    cancel->setObjectName(u"cancelButton"_s);
    connect(cancel, &QPushButton::clicked, this, &AppDialog::dismiss);
    row->addWidget(cancel);
    _main = new QPushButton(footer);
    _main->setObjectName(u"mainButton"_s);
    _main->setIconSize(QSize(26, 18));
    _main->setCursor(Qt::PointingHandCursor);
    _main->setStyleSheet(
        u"QPushButton{background:%1;color:white;border:none;border-radius:10px;padding:8px 18px;}"
        "QPushButton:disabled{background:%2;}"_s.arg(accent.name(), rgba(accent, 0.5)));
    // One button serves the three steps, and render gives it the matching text and icon.
    // parseProducts runs to its end at once, while pickFile and upload go on after the click and
    // rely on the busy flags to keep the button disabled.
    connect(_main, &QPushButton::clicked, this, [this] {
        switch (_step) {
        case Step::pick:
            pickFile();
            break;
        case Step::map:
            parseProducts();
            break;
        case Step::preview:
            upload();
            break;
        }
    });
    row->addWidget(_main);
    return footer;
}

void BulkImportDialog::setStep(Step step)
{
    // _step changes first because render and fitSize both read it. Its value is also the page
    // index, so the order of Step and of the pages must agree.
    _step = step;
    _body->setCurrentIndex(int(step));
    render();
    fitSize();
}

void BulkImportDialog::render()
{
    // The constructor stores a StepIndicator in this member, which is what the cast relies on.
    static_cast<StepIndicator *>(_stepIndicator)->setCurrent(int(_step));
    const int listed = _model->rowCount();
    _countBadge->setText(QString::number(listed) + u" منتج"_s);
    _countBadge->setVisible(_step == Step::preview);
    _back->setVisible(_step != Step::pick);

    // The button also waits while the holder is loading for a reason of its own, not just for a
    // read or an upload started here.
    const bool busy = _uploading || _reading || (_cubit && _cubit->is<ProductsLoading>());
    _main->setEnabled(!busy);
    _pickZone->setEnabled(!_reading);
    static const QString icons[] = {u"folder_open"_s, u"arrow_back"_s, u"cloud_upload"_s};
    if (busy) {
        // render runs on each change of the holder or the list, so a spinner already turning is
        // left alone; starting it again would throw its angle back to 0.
        if (!_spin->isActive()) {
            _spinAngle = 0;
            _main->setIcon(Icons::beforeText(Icons::spinner(_spinAngle), 8));
            _spin->start();
        }
    } else {
        _spin->stop();
        // The icon array is indexed by the step's value, so it must follow the order of Step.
        _main->setIcon(Icons::beforeText(Icons::material(icons[int(_step)], Qt::white, 18), 8));
    }
    switch (_step) {
    case Step::pick:
        _main->setText(u"اختيار ملف"_s);
        break;
    case Step::map:
        _main->setText(u"معاينة المنتجات"_s);
        break;
    case Step::preview:
        _main->setText(u"رفع "_s + QString::number(listed) + u" منتج"_s);
        break;
    }

    _deleteResults->setText(u"حذف نتائج البحث ("_s + QString::number(listed) + u")"_s);
    // Offered only while a search is set and finds something, so it cannot empty an unfiltered
    // table.
    _deleteResults->setVisible(!_model->search().isEmpty() && listed > 0);
    _table->setVisible(listed > 0);
    _noResults->setVisible(listed == 0);
}

void BulkImportDialog::renderMapping()
{
    _loadedBanner->setText(u"تم تحميل الملف · "_s + QString::number(_sheet.headers.size()) + u" عمود · "_s
                           + QString::number(_sheet.rows.size()) + u" صف"_s);
    for (int f = 0; f < BulkImport::fieldCount; ++f) {
        QComboBox *combo = _combos[f];
        // The boxes are refilled from _sheet each time, so this serves a new file, a changed
        // choice and a theme switch alike. Nothing is read back from the boxes; _mapping is the
        // one record of what is chosen.
        combo->clear();
        combo->addItem(u"— لا شيء / تخطي —"_s);
        for (const QString &header : std::as_const(_sheet.headers)) {
            // The visible text may be shortened to 260 pixels, so the full header is kept as item
            // data. findData below and setMapping work on that data, never on the visible text.
            combo->addItem(combo->fontMetrics().elidedText(header, Qt::ElideRight, 260), header);
            combo->setItemData(combo->count() - 1, header, Qt::ToolTipRole);
        }
        const auto &chosen = _mapping[f];
        // -1 selects no entry and so shows the placeholder, which is how an unmapped field looks.
        combo->setCurrentIndex(chosen ? combo->findData(*chosen) : -1);
        const bool mapped = chosen.has_value();
        _badges[f]->setText(mapped ? u"مربوط ✓"_s : u"فارغ"_s);
        _badges[f]->setStyleSheet(
            mapped ? u"color:%1;background:%2;border-radius:8px;padding:2px 8px;"_s.arg(green.name(),
                                                                                        rgba(green, 0.12))
                   : u"color:%1;padding:2px 8px;"_s.arg(GlobalColors::textSecondary(this).name()));
        _mapRows[f]->setStyleSheet(u"#mapRow{border:1px solid %1;border-radius:10px;}"_s.arg(
            mapped ? rgba(green, 0.8) : GlobalColors::css(GlobalColors::border(this))));
    }
}

void BulkImportDialog::setMapping(BulkImport::Field field, const std::optional<QString> &header)
{
    // The mapping is stored first, then all rows are drawn from it. No other field is changed, so
    // two fields may point to the same column.
    _mapping[field] = header;
    renderMapping();
}

void BulkImportDialog::fitSize()
{
    // 640 wide in the first two steps, as wide as the window allows up to 1,100 in the review;
    // never taller than the window less 80.
    const QSize room = size().isValid() && !size().isEmpty() ? size() : QSize(1100, 800);
    // In a window of 1000 by 700 the card is 640 by 560 for picking, 640 by 620 for mapping and
    // 968 by 620 for the review.
    const int width
        = _step == Step::preview ? std::min(1100, room.width() - 32) : std::min(640, room.width() - 32);
    const int height = std::min(_step == Step::pick ? 560 : 720, room.height() - 80);
    // The lower bounds come last and win over the window's limits: a window 360 wide would allow
    // 328, yet the card gets 380.
    card()->setFixedSize(std::max(width, 380), std::max(height, 300));
}

bool BulkImportDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (_table && watched == _table->viewport()) {
            // A viewport 836 wide leaves 800 beside the delete column. A weight of 2 out of 15
            // then gives 106 and a weight of 3 gives 160, so columns 1 to 5 take 584 and the name
            // 216.
            const int free = std::max(0, _table->viewport()->width() - 36);
            int total = 0;
            for (int w : weights)
                total += w;
            int given = 0;
            for (int c = 1; c < BulkImport::fieldCount; ++c) {
                _table->setColumnWidth(c, free * weights[c] / total);
                given += free * weights[c] / total;
            }
            // The name takes what the rounding leaves, so that the columns fill the width.
            _table->setColumnWidth(0, free - given);
            _table->setColumnWidth(ReviewModel::deleteColumn, 36);
        } else if (watched == card()) {
            // The bar is in no layout, so it has to be moved by hand when the card changes size.
            placeSnack();
        }
    }
    // The base class sees each event, including those handled above, and its answer is the one
    // returned.
    const bool handled = AppDialog::eventFilter(watched, event);
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitSize(); // the window's size bounds the card's
    return handled;
}

void BulkImportDialog::placeSnack()
{
    // A hidden bar is left as it is; snack calls this again after showing it.
    if (!_snackBar || !_snackBar->isVisible())
        return;
    // On a card of 640 by 560 the bar is 520 wide and starts at x 60; with a height of 40 its top
    // is at 450, 70 above the card's lower edge. On the narrowest card, 380, it is 340 wide.
    const int w = std::min(card()->width() - 40, 520);
    const int h = _snackBar->heightForWidth(w);
    _snackBar->setGeometry((card()->width() - w) / 2, card()->height() - h - 70, w, h);
}

// The selectors with # match object names set in the build functions, so a name changed there has
// to change here as well.
void BulkImportDialog::applyTheme()
{
    // %1 background, %2 text, %3 secondary text, %4 surface, %5 border.
    setStyleSheet(
        u"QLabel{color:%2;} #secondaryText{color:%3;}"
        "#tips{background:%4;border:1px solid %5;border-radius:12px;}"
        "QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"
        "QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
        "QScrollBar::handle:vertical{background:%5;border-radius:4px;min-height:30px;}"
        "QScrollBar::add-line,QScrollBar::sub-line{height:0;width:0;}"
        "QTableView{background:%4;border-radius:10px;}"
        "QHeaderView::section{background:%1;color:%3;border:none;padding:6px;}"
        "QLineEdit,QComboBox{background:%1;color:%2;border:1px solid %5;border-radius:8px;padding:5px;}"
        "QComboBox QAbstractItemView{background:%1;color:%2;selection-background-color:%4;}"
        "#backButton,#cancelButton,#closeButton{background:transparent;color:%2;border:1px solid %5;"
        "border-radius:10px;padding:7px 14px;}"_s.arg(
            GlobalColors::bg(this).name(), GlobalColors::textPrimary(this).name(),
            GlobalColors::textSecondary(this).name(), GlobalColors::surface(this).name(),
            GlobalColors::border(this).name()));
    if (_step == Step::map)
        renderMapping();
    update();
}

void BulkImportDialog::snack(const QString &message, bool error)
{
    _snackIcon->setPixmap(Icons::material(error ? u"error_outline"_s : u"info_outline"_s, Qt::white, 20));
    _snackText->setText(message);
    _snackBar->setStyleSheet(
        u"#messageBar{background:%1;border-radius:10px;} #messageText{color:white;}"_s.arg(
            (error ? red : blue).name()));
    _snackBar->setAccessibleName(message);
    // The text is set before this call so that the notice carries the new message, and placeSnack
    // comes after it because it passes over a hidden bar. raise keeps the bar above the page's
    // widgets.
    Accessibility::showNotice(_snackBar);
    _snackBar->raise();
    placeSnack();
    _snackTimer->start();
    emit messageShown(message, error);
}

QCoro::Task<> BulkImportDialog::pickFile()
{
    // Both the drop zone and the main button lead here; a read under way is not joined by a second
    // one.
    if (_reading)
        co_return;
    QString path;
    if (nextFileName()) {
        // Takes the path and empties the slot in one go, so the next pick opens the file chooser
        // again.
        path = *std::exchange(nextFileName(), std::nullopt);
    } else {
        path = QFileDialog::getOpenFileName(this, u"اختيار ملف"_s, QString(), u"Excel (*.xlsx)"_s);
    }
    if (path.isEmpty())
        co_return; // cancelled: nothing changes

    struct Read
    {
        XlsxSheet rows;
        std::optional<QString> error;
        bool cancelled = false;
    };
    // The worker writes its progress here and the timer below reads it. The counter is shared so
    // that it lives as long as either side needs it, and atomic because the two run on different
    // threads.
    auto progress = std::make_shared<std::atomic_int>(0);
    const auto cancel = _cancelRead;
    _reading = true;
    _readProgress->setValue(0);
    _readProgress->show();
    render();
    QTimer poll;
    // Every 50 ms the interface thread copies the worker's progress into the bar; the worker
    // itself must not touch a widget.
    connect(&poll, &QTimer::timeout, this, [this, progress] { _readProgress->setValue(progress->load()); });
    poll.start(50);

    // Read off the user-interface thread: a large workbook takes a while, and the dialog stays live.
    auto future = QtConcurrent::run([path, progress, cancel]() -> Read {
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {{}, file.errorString()};
            const QByteArray bytes = file.readAll();
            return {XlsxParser::parse(bytes,
                                      [&](double share) {
                                          // A share of 0.42 is stored as 42, to fit the bar's
                                          // range of 0 to 100. The value returned next tells the
                                          // parser whether to go on.
                                          progress->store(int(share * 100));
                                          return !cancel->load();
                                      }),
                    std::nullopt};
        } catch (const XlsxError &e) {
            return {{}, e.message()};
        } catch (const XlsxCancelled &) {
            return {{}, std::nullopt, true};
        } catch (const std::exception &e) {
            return {{}, QString::fromUtf8(e.what())};
        }
    });
    QPointer<BulkImportDialog> self(this);
    const Read read = co_await future;
    // The dialog may have been destroyed during the wait, so self is tested before any member is
    // used. A cancelled read has no result to show, as the flag is set by the destructor alone.
    if (!self || read.cancelled)
        co_return;
    poll.stop();
    // The flag is cleared before render, which would otherwise keep the button disabled and the
    // spinner turning.
    _reading = false;
    _readProgress->hide();
    render();

    if (read.error) {
        // An error, like a message from readSheet below, leaves _step, _sheet and _mapping as they
        // were, so a file loaded before stays usable.
        snack(u"حدث خطأ أثناء قراءة الملف: "_s + *read.error, true);
    } else {
        auto sheet = BulkImport::readSheet(read.rows);
        if (const auto *message = std::get_if<QString>(&sheet)) {
            snack(*message, true);
        } else {
            // The guess needs the headers of the new sheet, and renderMapping needs both. The
            // boxes are therefore filled before setStep brings their page into view.
            _sheet = std::move(std::get<BulkImport::Sheet>(sheet));
            _mapping = BulkImport::guess(_sheet.headers);
            renderMapping();
            setStep(Step::map);
        }
    }
    // Sent after a good and a failed read alike, but not when the file chooser was cancelled or
    // the dialog is gone.
    emit fileRead();
}

void BulkImportDialog::parseProducts()
{
    // The catalogue's codes are collected afresh on each run, so products added since the last one
    // count as taken.
    auto built = BulkImport::parseProducts(_sheet, _mapping, BulkImport::catalogueCodes());
    if (const auto *message = std::get_if<QString>(&built)) {
        snack(*message, true);
        return;
    }
    auto &review = std::get<BulkImport::Review>(built);
    // The model keeps its search from an earlier review, and the field is brought in line with it.
    // Signals are blocked because the model already has this value.
    _search->blockSignals(true);
    _search->setText(_model->search());
    _search->blockSignals(false);
    // Replaces the rows of an earlier review, along with the edits made in them. Only the product
    // list is moved out, so review.skipped can still be read below.
    _model->setProducts(std::move(review.products));
    setStep(Step::preview);
    if (review.skipped > 0)
        snack(u"تم تخطي "_s + QString::number(review.skipped) + u" صف بسبب كود مكرر"_s, false);
}

void BulkImportDialog::goBack()
{
    // Goes back one page and changes no data: the sheet, the mapping and the rows stay. In the
    // first step it does nothing.
    if (_step == Step::preview)
        setStep(Step::map);
    else if (_step == Step::map)
        setStep(Step::pick);
}

QCoro::Task<> BulkImportDialog::upload()
{
    // Built from all rows of the model, not just those the search lists, and without the nameless
    // ones. The list lives in the coroutine and so lasts until the holder has finished with it.
    const QList<Product> list = BulkImport::uploadList(_model->products());
    if (list.isEmpty()) {
        snack(u"لا يوجد منتجات للرفع"_s, true);
        co_return;
    }
    // One upload at a time: a second call while the first is waiting ends here and leaves its flag
    // alone.
    if (!_cubit || _uploading)
        co_return;
    _uploading = true;
    render();

    // The outcome is the first success or failure the holder reports for this upload; the
    // refetch that follows a success reports later.
    struct Outcome
    {
        bool done = false;
        bool success = false;
        QString message;
    };
    // Shared between this coroutine and the lambda below, so that neither depends on the other
    // still being there.
    auto outcome = std::make_shared<Outcome>();
    QPointer<ProductsCubit> cubit = _cubit;
    // Connected before the request starts, so a state reported early in the call is not missed.
    // With this as the context object, the connection ends by itself if the dialog is destroyed.
    const auto watch = connect(cubit, &StateHolder::changed, this, [cubit, outcome] {
        if (outcome->done || !cubit)
            return;
        if (const auto *s = std::get_if<ProductsSuccess>(&cubit->state()))
            *outcome = {true, true, s->message};
        else if (const auto *f = std::get_if<ProductsFailure>(&cubit->state()))
            *outcome = {true, false, f->message};
    });
    QPointer<BulkImportDialog> self(this);
    try {
        co_await cubit->addProductBulk(list);
    } catch (const std::exception &e) {
        // A result the holder has already reported takes precedence over an exception that arrives
        // after it.
        if (!outcome->done)
            *outcome = {true, false, QString::fromUtf8(e.what())};
    }
    if (!self)
        co_return; // closed during the upload: the page still gets the outcome
    // From here on the outcome is settled, and later states of the holder no longer concern this
    // upload.
    disconnect(watch);
    if (outcome->success) {
        // On success _uploading stays set, so the button cannot start the same upload again while
        // the dialog closes.
        _accepted = true;
        dismiss();
        co_return;
    }
    // Only a success closes: the rows stay as they were edited, for another try.
    _uploading = false;
    render();
    // The general text also covers a holder that finished without reporting a success or a
    // failure: the outcome then still has its starting values, no success and an empty message.
    snack(outcome->message.isEmpty() ? u"حدث خطأ"_s : outcome->message, true);
    emit uploadFailed();
}

QCoro::Task<> showBulkImportSheet(QWidget *page, ProductsCubit *cubit)
{
    // Importing adds products.
    if (!page || !cubit || !userMay(u"products_add"_s))
        co_return;
    auto *dialog = new BulkImportDialog(page, cubit);
    dialog->open();
    // Completes once the dialog is gone: a closed dialog deletes itself, and a window that goes
    // first takes it along (an await on the dialog's own signals would then never resume).
    QTimer gone;
    gone.setSingleShot(true);
    QObject::connect(dialog, &QObject::destroyed, &gone, [&gone] { gone.start(0); });
    co_await qCoro(&gone).waitForTimeout();
}

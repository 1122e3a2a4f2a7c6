/*
 * Turns a parsed workbook into products for upload, in steps that build on each other: readSheet
 * finds the header and data rows, guess proposes a column for each field, parseProducts builds
 * editable rows under that mapping, and uploadList converts the edited texts into Product values.
 * Unusable input comes back as a message in the variant, not as an exception. ReviewModel holds
 * the rows between the last two steps and shows them through _listed, the positions in _products
 * that pass the search, which relist must rebuild whenever the rows or the search change.
 */
#include "components/product_screen/bulk_import.h"

#include "models/json_rules.h"
#include "src/app_globals.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

// Indexed by the enum's value, so the array must keep the order of Field; the arrays in
// EditableProduct and headerData depend on the same order.
QString BulkImport::key(Field field)
{
    static const QString keys[] = {u"name"_s, u"code"_s, u"price"_s, u"cost"_s, u"category"_s, u"quota"_s};
    return keys[field];
}

QStringList BulkImport::aliases(Field field)
{
    switch (field) {
    case name:
        return {u"name"_s, u"اسم"_s, u"product"_s, u"منتج"_s, u"item"_s};
    case code:
        return {u"code"_s, u"كود"_s, u"sku"_s, u"barcode"_s, u"ref"_s};
    case price:
        return {u"price"_s, u"سعر"_s, u"sell"_s, u"بيع"_s};
    case cost:
        return {u"cost"_s, u"تكلفة"_s, u"purchase"_s, u"شراء"_s};
    case category:
        return {u"category"_s, u"قسم"_s, u"cat"_s, u"type"_s, u"نوع"_s};
    case quota:
        return {u"qty"_s, u"quantity"_s, u"كمية"_s, u"stock"_s, u"مخزون"_s, u"quota"_s};
    }
    return {};
}

QString &BulkImport::EditableProduct::operator[](Field field)
{
    QString *fields[] = {&name, &code, &price, &cost, &category, &quota};
    return *fields[field];
}

const QString &BulkImport::EditableProduct::operator[](Field field) const
{
    // The other overload merely takes addresses and writes nothing, and the result is const again
    // on return.
    return const_cast<EditableProduct &>(*this)[field];
}

std::optional<QString> BulkImport::cell(const XlsxSheet &cells, qsizetype row, int index)
{
    // No cell and a blank cell differ: an unmapped field (-1) or a row that ends early gives none,
    // while a blank cell inside the row gives an empty text.
    if (index < 0 || index >= cells.columnCount(row))
        return std::nullopt;
    if (cells.isNumber(row, index))
        return JsonRules::numberText(cells.number(row, index));
    return cells.text(row, index).toString();
}

namespace {

bool isDigit(QChar c)
{
    // Takes 0-9 alone; QChar::isDigit would also accept the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// The first run of digits, points (and commas with `commas`) that holds a digit; null when none.
QStringView firstRun(QStringView t, bool commas)
{
    const auto inRun = [commas](QChar c) {
        return isDigit(c) || c == u'.' || (commas && c == u',');
    };
    // Each pass skips to the next run and returns it if it holds a digit, else goes on behind it.
    // The result is a view into the caller's text, which must outlive it unchanged.
    for (qsizetype i = 0, n = t.size(); i < n;) {
        while (i < n && !inRun(t[i]))
            ++i;
        qsizetype j = i;
        bool digit = false;
        for (; j < n && inRun(t[j]); ++j)
            digit = digit || isDigit(t[j]);
        if (digit)
            return t.sliced(i, j - i);
        i = j;
    }
    return {};
}

// One to three digits, then groups of a comma and three digits, then an optional point and digits.
bool thousandsForm(QStringView r)
{
    qsizetype i = 0;
    const qsizetype n = r.size();
    while (i < n && i < 3 && isDigit(r[i]))
        ++i;
    if (i == 0)
        return false;
    int groups = 0;
    // In "1,250.00" the first loop stops at 1, this one takes ",250" and moves to 5, and the point
    // and its digits reach the end at 8. The bound on i + 3 keeps the look-ahead inside the text.
    while (i + 3 < n && r[i] == u',' && isDigit(r[i + 1]) && isDigit(r[i + 2]) && isDigit(r[i + 3])) {
        i += 4;
        ++groups;
    }
    // Without a group it is no thousands form: "1250" and "12,5" both end here, and numCell then
    // reads the run without commas, 1250 and 12.
    if (groups == 0)
        return false;
    if (i < n && r[i] == u'.') {
        ++i;
        while (i < n && isDigit(r[i]))
            ++i;
    }
    return i == n;
}

// Digits with at most one point after them, or a point and digits.
bool decimalForm(QStringView s)
{
    // "12", "12." and ".5" pass; a lone "." fails for want of a digit, and "1.2.3" at its second
    // point.
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isDigit(s[i]))
        ++i;
    if (i > 0) {
        if (i < n && s[i] == u'.')
            ++i;
        while (i < n && isDigit(s[i]))
            ++i;
        return i == n;
    }
    if (n < 2 || s[0] != u'.')
        return false;
    for (i = 1; i < n && isDigit(s[i]); ++i) { }
    return i == n;
}

} // namespace

QString BulkImport::numCell(const XlsxSheet &cells, qsizetype row, int index, bool isInt)
{
    const auto text = cell(cells, row, index);
    if (!text)
        return {};
    QString t = *text;
    t.remove(u' ');
    // The first run of digits and points that holds a digit: a point in a currency before the
    // number ("ج.م 12.50") is not the number. A run written with thousands separators
    // ("1,250.00") is read without them; any other comma ends the run.
    QString number;
    // The wider run is tried first, as the narrow one would cut "1,250.00" to 1. "1,250,5" is not
    // a thousands form, since its last group is short, so the narrow run gives 1.
    const QStringView wide = firstRun(t, true);
    if (!wide.isNull() && thousandsForm(wide)) {
        number = wide.toString().remove(u',');
    } else if (const QStringView run = firstRun(t, false); !run.isNull()) {
        number = run.toString();
    } else if (t.contains(u'.')) {
        number = u"."_s; // points without a digit read as no number: 0
    } else {
        return {};
    }
    bool ok = false;
    double value = number.toDouble(&ok);
    // A run that is no decimal number counts as 0, not as missing: "1.2.3" ends up here.
    if (!ok || !decimalForm(number) || !std::isfinite(value))
        value = 0;
    // Cut toward zero and printed without decimals or an exponent, however large.
    if (isInt)
        return QString::number(std::trunc(value), 'f', 0);
    return JsonRules::numberText(value);
}

std::optional<QString> BulkImport::autoDetect(Field field, const QStringList &headers)
{
    const QStringList words = aliases(field);
    // Headers are the outer loop, so column order outranks alias order: "Item" before "Name" gives
    // "Item" for the name field, although "name" is the first alias.
    for (const QString &header : headers) {
        const QString lower = header.toLower();
        for (const QString &alias : words) {
            if (lower.contains(alias.toLower()))
                return header;
        }
    }
    return std::nullopt;
}

namespace {

// A number always has a text; a text counts when it is not blank.
bool hasText(const XlsxSheet &cells, qsizetype row)
{
    for (qsizetype i = 0; i < cells.columnCount(row); ++i) {
        if (cells.isNumber(row, i) || !cells.text(row, i).trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

std::variant<BulkImport::Sheet, QString> BulkImport::readSheet(const XlsxSheet &cells)
{
    if (cells.isEmpty())
        return u"الملف فارغ أو تالف"_s;
    qsizetype headerRow = -1;
    // Blank rows above the header are passed over. With row 0 blank, headers in row 1, row 2 blank
    // and data in row 3, headerRow is 1 and rows holds just 3.
    for (qsizetype i = 0; i < cells.rowCount() && headerRow < 0; ++i) {
        if (hasText(cells, i))
            headerRow = i;
    }
    if (headerRow < 0)
        return u"لم يتم العثور على أعمدة في الملف"_s;
    Sheet sheet;
    sheet.cells = cells;
    for (int i = 0; i < cells.columnCount(headerRow); ++i)
        sheet.headers.append(*cell(cells, headerRow, i));
    // Only blanks at the end go. One between other headers must stay, because parseProducts uses a
    // header's place in this list as its column number.
    while (!sheet.headers.isEmpty() && sheet.headers.last().trimmed().isEmpty())
        sheet.headers.removeLast();
    for (qsizetype i = headerRow + 1; i < cells.rowCount(); ++i) {
        if (hasText(cells, i))
            sheet.rows.append(i);
    }
    if (sheet.rows.isEmpty())
        return u"لا توجد بيانات في الملف"_s;
    return sheet;
}

BulkImport::Mapping BulkImport::guess(const QStringList &headers)
{
    Mapping mapping;
    // Each field is guessed on its own, so one header can serve two fields; a field without a
    // match stays empty.
    for (int f = 0; f < fieldCount; ++f)
        mapping[f] = autoDetect(Field(f), headers);
    return mapping;
}

QSet<QString> BulkImport::catalogueCodes()
{
    QSet<QString> codes;
    if (AppGlobals::productsModel && AppGlobals::productsModel->products) {
        for (const Product &p : *AppGlobals::productsModel->products) {
            if (p.productCode)
                codes.insert(*p.productCode);
        }
    }
    return codes;
}

std::variant<BulkImport::Review, QString>
BulkImport::parseProducts(const Sheet &sheet, const Mapping &mapping, const QSet<QString> &takenCodes)
{
    if (!mapping[name])
        return u"يجب اختيار عمود اسم المنتج على الأقل"_s;
    std::array<int, fieldCount> column {};
    // -1 marks an unmapped field, for which cell gives none and numCell an empty text. Of two
    // headers with equal text, indexOf finds the first.
    for (int f = 0; f < fieldCount; ++f)
        column[f] = mapping[f] ? int(sheet.headers.indexOf(*mapping[f])) : -1;

    Review review;
    QSet<QString> met;
    for (qsizetype j = 0; j < sheet.rows.size(); ++j) {
        const qsizetype row = sheet.rows[j];
        const XlsxSheet &cells = sheet.cells;
        const auto productName = cell(cells, row, column[name]);
        if (!productName || productName->trimmed().isEmpty())
            continue;
        // j counts data rows, nameless ones included, so with no code column mapped the third data
        // row gets P0003. Trimming and upper case come before the comparison, which makes "a1" and
        // "A1 " one code.
        QString productCode = cell(cells, row, column[code])
                                  .value_or(u"P"_s + QString::number(j + 1).rightJustified(4, u'0'))
                                  .trimmed()
                                  .toUpper();
        // The first row with a code wins. "A1", "a1" and "B2" with none taken give two products
        // and one skipped; a row without a name is not counted.
        if (takenCodes.contains(productCode) || met.contains(productCode)) {
            ++review.skipped;
            continue;
        }
        met.insert(productCode);
        auto product = std::make_shared<EditableProduct>();
        product->name = productName->trimmed();
        product->code = productCode;
        product->price = numCell(cells, row, column[price]);
        product->cost = numCell(cells, row, column[cost]);
        product->category = cell(cells, row, column[category]).value_or(QString());
        product->quota = numCell(cells, row, column[quota], true);
        review.products.append(std::move(product));
    }
    if (review.products.isEmpty())
        return u"لم يتم العثور على منتجات صالحة للاستيراد"_s;
    return review;
}

bool BulkImport::listed(const EditableProduct &product, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString s = search.toLower();
    return product.name.toLower().contains(s) || product.code.toLower().contains(s)
        || product.category.toLower().contains(s);
}

QList<Product> BulkImport::uploadList(const ProductList &products)
{
    QList<Product> list;
    for (const auto &row : products) {
        // Leaves out a row such as one from addRow that was never given a name.
        if (row->name.trimmed().isEmpty())
            continue;
        Product p;
        p.productName = row->name.trimmed();
        p.productCode = row->code.trimmed().toUpper();
        // A price or cost that cannot be read becomes 0, so one bad text does not hold up the
        // whole list.
        const auto real = [](const QString &text) {
            const auto v = JsonRules::parseReal(text);
            return v && std::isfinite(*v) ? *v : 0.0;
        };
        p.productPrice = real(row->price);
        p.productCost = real(row->cost);
        const QString category = row->category.trimmed();
        p.productCategory = category.isEmpty() ? u"غير محدد"_s : category;
        p.productQuota = JsonRules::parseWhole(row->quota.trimmed()).value_or(0);
        list.append(p);
    }
    return list;
}

// ---- Review table ---------------------------------------------------------------------------

ReviewModel::ReviewModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

int ReviewModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : int(_listed.size());
}

int ReviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : BulkImport::fieldCount + 1;
}

QVariant ReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() == deleteColumn)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return (*_products.at(_listed.at(index.row())))[BulkImport::Field(index.column())];
    return {};
}

bool ReviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() == deleteColumn || role != Qt::EditRole)
        return false;
    QString &text = (*_products.at(_listed.at(index.row())))[BulkImport::Field(index.column())];
    // An equal text sends no signal. A changed one does not call relist, so the row stays in view
    // during editing even if it no longer matches the search.
    if (text == value.toString())
        return false;
    text = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ReviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == deleteColumn)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant ReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString heads[]
        = {u"الاسم"_s, u"الكود"_s, u"السعر"_s, u"التكلفة"_s, u"القسم"_s, u"الكمية"_s, QString()};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section <= deleteColumn)
        return heads[section];
    return {};
}

void ReviewModel::setProducts(BulkImport::ProductList products)
{
    // The current search is kept and applied to the new rows.
    _products = std::move(products);
    relist();
}

void ReviewModel::setSearch(const QString &search)
{
    if (search == _search)
        return;
    _search = search;
    relist();
}

void ReviewModel::addRow()
{
    // Putting a row in front shifts the positions in _listed by one, so relist has to follow.
    _products.prepend(std::make_shared<BulkImport::EditableProduct>());
    relist();
}

void ReviewModel::removeListed(int row)
{
    if (row < 0 || row >= _listed.size())
        return;
    _products.removeAt(_listed.at(row));
    relist();
}

void ReviewModel::removeAllListed()
{
    QList<int> doomed = _listed;
    // Highest position first, since removing a row moves those behind it: for 1 and 3, taking out
    // 1 first would turn 3 into 2.
    std::sort(doomed.begin(), doomed.end(), std::greater<>());
    for (int i : doomed)
        _products.removeAt(i);
    _search.clear();
    relist();
}

void ReviewModel::relist()
{
    // A full reset, because many positions can change at once. listChanged comes after
    // endResetModel so that its receivers read the new row count.
    beginResetModel();
    _listed.clear();
    for (int i = 0; i < _products.size(); ++i) {
        if (BulkImport::listed(*_products.at(i), _search))
            _listed.append(i);
    }
    endResetModel();
    emit listChanged();
}

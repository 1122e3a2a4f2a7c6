#!/usr/bin/env bash
# The products page of the demo shop used through the window as its owner would, with xdotool,
# under Xvfb against the stand-in backend: browses the catalogue (search, sort, category chip,
# detail panel), adds a product in a category made in the add dialog, edits it, deletes it, and
# imports two workbooks through the import dialog and its file picker (one saved by LibreOffice,
# one laid out as Excel saves one, written here). Then it reads the backend's database and fails
# when the stored catalogue is not what these steps make it. Screenshots of every step go to OUT_DIR.
# Usage: scripts/app_walkthrough_products.sh [OUT_DIR]   (default build-shots/walk-products)
OUT=${1:-build-shots/walk-products}
. "$(dirname "$0")/app_harness.sh"
export EXCEL_BOOK=$TMP/excel_layout.xlsx LIBRE_BOOK=$PWD/tests/product_import/fixtures/libreoffice_two_tabs.xlsx

# A workbook laid out as Excel saves one: parts in its order, the shared strings after the sheets,
# rows with spans, styled cells, a rich-text string, formulas with their results, and three tabs
# stored sheet3, sheet2, sheet1 with the product table on the first tab.
/usr/bin/python3 - "$EXCEL_BOOK" <<'EOF'
import sys, zipfile
ns = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac"')
head = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
products = (head + '<worksheet ' + ns + ' mc:Ignorable="x14ac"><dimension ref="A1:F3"/><sheetViews>'
    '<sheetView rightToLeft="1" tabSelected="1" workbookViewId="0"/></sheetViews>'
    '<sheetFormatPr defaultRowHeight="15" x14ac:dyDescent="0.25"/><sheetData>'
    '<row r="1" spans="1:6" x14ac:dyDescent="0.25"><c r="A1" s="1" t="s"><v>0</v></c>'
    '<c r="B1" s="1" t="s"><v>1</v></c><c r="C1" s="1" t="s"><v>2</v></c><c r="D1" s="1" t="s"><v>3</v></c>'
    '<c r="E1" s="1" t="s"><v>4</v></c><c r="F1" s="1" t="s"><v>5</v></c></row>'
    '<row r="2" spans="1:6" x14ac:dyDescent="0.25"><c r="A2" t="s"><v>6</v></c><c r="B2" s="2" t="s"><v>7</v></c>'
    '<c r="C2" s="3"><v>15.75</v></c><c r="D2" s="3"><v>11</v></c><c r="E2" t="s"><v>8</v></c>'
    '<c r="F2"><v>48</v></c></row>'
    '<row r="3" spans="1:6" x14ac:dyDescent="0.25"><c r="A3" t="s"><v>9</v></c>'
    '<c r="B3" t="str"><f>"0"&amp;"0456"</f><v>00456</v></c><c r="C3" s="3"><f>D3*1.2</f><v>36</v></c>'
    '<c r="D3" s="3"><v>30</v></c><c r="E3" s="2"/><c r="F3"><v>4</v></c></row>'
    '</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
    '</worksheet>')
notes = (head + '<worksheet ' + ns + '><sheetData><row r="1"><c r="A1" t="s"><v>10</v></c></row>'
         '</sheetData></worksheet>')
strings = (head + '<sst ' + ns + ' count="11" uniqueCount="11"><si><t>اسم الصنف</t></si><si><t>الكود</t></si>'
    '<si><t>سعر البيع</t></si><si><t>التكلفة</t></si><si><t>القسم</t></si><si><t>الكمية</t></si>'
    '<si><r><rPr><b/><sz val="11"/></rPr><t>جبنة</t></r><r><t xml:space="preserve"> رومي</t></r></si>'
    '<si><t>R-10</t></si><si><t>ألبان</t></si><si><t>خبز بلدي</t></si><si><t>ملاحظات</t></si></sst>')
tabs = ['sheet1.xml', 'sheet2.xml', 'sheet3.xml']  # in tab order
book = ('<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
        + ''.join('<sheet name="Tab%d" sheetId="%d" r:id="rId%d"/>' % (i + 1, i + 1, i + 1) for i in range(3))
        + '</sheets></workbook>')
rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId99" Type="styles" Target="styles.xml"/>'
        + ''.join('<Relationship Id="rId%d" Type="worksheet" Target="worksheets/%s"/>' % (i + 1, t)
                  for i, t in enumerate(tabs))
        + '</Relationships>')
parts = [('[Content_Types].xml', '<Types/>'), ('_rels/.rels', '<Relationships/>'),
         ('docProps/app.xml', '<Properties/>'), ('docProps/core.xml', '<cp:coreProperties/>'),
         ('xl/workbook.xml', book), ('xl/_rels/workbook.xml.rels', rels),
         ('xl/worksheets/sheet3.xml', notes), ('xl/worksheets/sheet2.xml', notes),
         ('xl/worksheets/sheet1.xml', products), ('xl/theme/theme1.xml', '<a:theme/>'),
         ('xl/styles.xml', '<styleSheet/>'), ('xl/sharedStrings.xml', strings)]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts:
        z.writestr(name, text.encode('utf-8'))
EOF

scenario() {
  backend --seed-demo

  # Arabic goes in one character at a time, slowly enough for the keyboard map to follow.
  type_arabic() { click "$1" "$2" 0.2; xdotool type --delay 150 "$3"; sleep 0.3; }
  # The import dialog from the top bar; its file picker takes the path in its file-name field.
  import_book() { # path, shot name
    click 235 117 1.2
    shoot "$2-1-pick"
    click 640 350 0.5 # the drop zone opens the file picker
    for _ in $(seq 50); do xdotool search --name '^اختيار ملف$' >/dev/null 2>&1 && break; sleep 0.2; done
    sleep 0.5
    xdotool type --delay 10 "$1"
    shoot "$2-2-file-dialog"
    xdotool key Return
    sleep 2
    shoot "$2-3-mapping"
    click 423 681 1.5 # "معاينة المنتجات"
    shoot "$2-4-review"
    click 177 681 3 # "رفع ... منتج"
    shoot "$2-5-uploaded"
  }

  prefs true
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  # The catalogue as seeded (the demo owner has signed in: the seeding is done), to compare with at the end.
  /usr/bin/python3 - "$SHOP_DB" >"$TMP/before.txt" <<'EOF'
import sqlite3, sys
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
print(*db.execute("SELECT (SELECT count(*) FROM products), (SELECT count(*) FROM products WHERE deleted = 0),"
                  " (SELECT count(*) FROM categories), (SELECT count(*) FROM transactions),"
                  " (SELECT total(quota) + total(sales) * 1000 + total(price_cents) FROM products)").fetchone())
EOF

  # 1. The catalogue: search by a name, the most expensive first, one category, one product's panel.
  click 327 31 3
  shoot 01-products
  scroll_down 640 550
  shoot 01-products-scrolled
  type_arabic 800 293 "جبنة"
  sleep 1
  shoot 02-search-name
  click 255 293 0.8
  shoot 03-sort-menu
  click 268 568 0.8 # "أعلى سعر"
  shoot 04-sorted-high-price
  click 827 343 0.8 # the chip "مخبوزات"
  shoot 05-category-chip
  click 900 448 1.2 # the first row
  shoot 06-detail-panel
  click 57 117 0.8 # the panel's close button
  click 372 293 0.5 # the search's clear button
  click 1207 343 0.8 # "الكل"
  shoot 07-catalogue-again

  # 2. A product in a new category, typed with capitals, made in the add dialog.
  click 103 117 1.2 # "إضافة منتج"
  shoot 08-add-dialog
  type_at 695 574 "Snacks Box"
  click 455 573 2 # "إضافة قسم"
  shoot 09-category-made
  type_arabic 757 208 "مقرمشات مشكلة"
  # The other fields by Tab; the dialog grows once the price shows the profit preview.
  xdotool key Tab type "snk-01"
  xdotool key Tab type "25.50"
  xdotool key Tab type "18"
  xdotool key Tab type "40"
  sleep 0.4
  shoot 10-add-filled
  click 483 680 2.5 # "إضافة المنتج"
  shoot 11-added
  click 1128 343 0.8 # the new category's chip, first after "الكل"
  shoot 12-added-in-its-category

  # 3. Edited from its row: a new name and price.
  click 116 448 1.2 # the row's pencil
  shoot 13-edit-dialog
  click 757 205 0.2
  xdotool key ctrl+a
  xdotool type --delay 150 "مقرمشات كبيرة"
  click 757 292 0.2
  xdotool key ctrl+a type "27.75"
  sleep 0.4
  shoot 14-edit-filled
  click 483 637 2.5 # "حفظ التعديل"
  shoot 15-edited

  # 4. Deleted from its row, after the confirmation.
  click 84 448 1 # the row's bin
  shoot 16-delete-confirm
  click 509 428 2.5 # "حذف"
  shoot 17-deleted
  click 1207 343 0.8

  # 5. Two workbooks through the import dialog.
  import_book "$LIBRE_BOOK" 18-libreoffice
  theme_switch # the second import in the light theme (the dialog's layer covers the switch)
  import_book "$EXCEL_BOOK" 19-excel-layout-light
  theme_switch
  shoot 20-catalogue-after-import

  # 6. What the backend stored.
  /usr/bin/python3 - "$SHOP_DB" "$TMP/before.txt" <<'EOF'
import sqlite3, sys
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
before = [float(v) for v in open(sys.argv[2]).read().split()]
if before[1] == 0:
    sys.exit('no seeded catalogue to start from')
failures = []
def check(what, got, want):
    ok = got == want
    print('%-58s %s%s' % (what, got, '' if ok else '   (expected %s)' % (want,)))
    if not ok:
        failures.append(what)
def one(sql, *args):
    return db.execute(sql, args).fetchone()

rows, live, categories, transactions, figure = one(
    "SELECT (SELECT count(*) FROM products), (SELECT count(*) FROM products WHERE deleted = 0),"
    " (SELECT count(*) FROM categories), (SELECT count(*) FROM transactions),"
    " (SELECT total(quota) + total(sales) * 1000 + total(price_cents) FROM products WHERE id <= ?)",
    int(before[0]))
print('catalogue before: %d products (%d shown), %d categories, %d transactions'
      % tuple(int(v) for v in before[:4]))
check('products stored (+1 added, +5 imported)', rows, int(before[0]) + 6)
check('products shown (the added one deleted)', live, int(before[1]) + 5)
check('categories (+ the new one, + "غير محدد" of the imports)', categories, int(before[2]) + 2)
check('transactions (none made)', transactions, int(before[3]))
check('seeded products: stock, sales and prices unchanged', figure, before[4])

added = db.execute("SELECT name, code, category, price_cents, cost_cents, quota, deleted FROM products"
                   " WHERE code = 'SNK-01'").fetchall()
check('the added product, edited, then deleted', added,
      [('مقرمشات كبيرة', 'SNK-01', 'snacks box', 2775, 1800, 40, 1)])
check('category "snacks box" (stored in small letters)',
      one("SELECT count(*) FROM categories WHERE title = 'snacks box' AND type = 'products'")[0], 1)
check('no category "Snacks Box"', one("SELECT count(*) FROM categories WHERE title = 'Snacks Box'")[0], 0)

imported = {
    'شاي أخضر & نعناع': ('00123', 'مشروبات', 1250, 900, 30),
    'عسل نحل': ('622.0', 'بقالة', 8525, 0, 7),
    'زيت زيتون': ('', 'غير محدد', 14000, 12000, 5),
    'جبنة رومي': ('R-10', 'ألبان', 1575, 1100, 48),
    'خبز بلدي': ('00456', 'غير محدد', 3600, 3000, 4),
}
for name, want in imported.items():
    got = db.execute("SELECT code, category, price_cents, cost_cents, quota FROM products"
                     " WHERE name = ? AND deleted = 0", (name,)).fetchall()
    check('imported "%s" (code, category, price, cost, stock)' % name, got, [want])
if failures:
    sys.exit('%d checks failed' % len(failures))
print('all checks passed')
EOF
  # The application's own messages, beside the backend's replies that it logs.
  echo "application log:"
  grep -v '^pos\.backend: ' "$TMP/app.log" || echo "  (nothing but the backend's replies)"
}
run_scenario

"""Writes the benchmark's workbooks: a 15000x8 item table (a header row and 14999 items with
typed cells) as LibreOffice Calc saves it in .xlsx, .ods and .xls; and long_strings.xlsx, a sheet
of 225x8 inline strings of 32000 characters (a worksheet part of about 58 MB that packs to about 1 MB) as openpyxl
writes it; long_strings_cyrillic.xlsx, the same sheet in Russian with every Cyrillic letter written as
a character reference (a worksheet part of about 300 MB), as some writers store text; and
wide3000.xlsx, wide16384.xlsx, a header row and one row of 3000 or 16384 numbers (openpyxl).
  /usr/bin/python3 make_bench_workbooks.py OUTDIR
needs LibreOffice (soffice) on the PATH and openpyxl; the benchmark skips a file that is missing.
"""
import os
import subprocess
import sys
from xml.sax.saxutils import escape

out = sys.argv[1] if len(sys.argv) > 1 else '.'
os.makedirs(out, exist_ok=True)
HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Items">
'''
TAIL = '</table:table></office:spreadsheet></office:body></office:document>\n'


def s(v):
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)


def f(v):
    return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (v, v)


rows = ['<table:table-row>' + ''.join(s(h) for h in ["код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"]) + '</table:table-row>']
for r in range(1, 15000):
    cells = [f(100000 + r), s('Товар номер %d, упаковка 0,5 кг' % r), f('%d.%02d' % (r % 1000, r % 100)),
             f(r % 16 + 1), f(r % 8 + 1), f(r % 4 + 1), f('%d.5' % (r % 50)), f(r % 2)]
    rows.append('<table:table-row>' + ''.join(cells) + '</table:table-row>')
source = os.path.join(out, 'items15000.fods')
open(source, 'w', encoding='utf-8').write(HEAD + '\n'.join(rows) + TAIL)
for fmt in ('xlsx', 'ods', 'xls'):
    subprocess.run(['soffice', '--headless', '--convert-to', fmt, '--outdir', out, source], check=True)
os.remove(source)

import openpyxl  # noqa: E402

book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet()
# 1800 cells of 32000 characters (the most a cell shows is 32767).
phrase = 'Long text of an item card, line %d of cell %d. '
for r in range(225):
    sheet.append([''.join(phrase % (i, r * 8 + c) for i in range(700))[:32000] for c in range(8)])
book.save(os.path.join(out, 'long_strings.xlsx'))

# The long strings again, in Russian, each Cyrillic letter a character reference.
import zipfile  # noqa: E402

RELS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile(os.path.join(out, 'long_strings_cyrillic.xlsx'), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % RELS)
    z.writestr('xl/workbook.xml', '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="%s"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>' % RELS)
    z.writestr('xl/_rels/workbook.xml.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % RELS)
    phrase = 'Длинный текст карточки товара, строка %d ячейки %d. '
    with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as part:
        part.write(b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
        for r in range(225):
            cells = []
            for c in range(8):
                text = ''.join(phrase % (i, r * 8 + c) for i in range(700))[:32000]
                text = ''.join('&#%d;' % ord(ch) if ord(ch) > 127 else ch for ch in text)
                cells.append('<c t="inlineStr"><is><t>%s</t></is></c>' % text)
            part.write(('<row>%s</row>' % ''.join(cells)).encode())
        part.write(b'</sheetData></worksheet>')

for columns in (3000, 16384):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet()
    sheet.append(["код", "название", "цена", "отдел", "группа", "налог", "кол-во", "признак"])
    sheet.append([100 + c for c in range(columns)])
    book.save(os.path.join(out, 'wide%d.xlsx' % columns))

"""Writes the benchmark's workbooks: a 15000x8 item table (a header row and 14999 items with
typed cells) as LibreOffice Calc saves it in .xlsx, .ods and .xls; and long_strings.xlsx, a sheet
of 225x8 inline strings of 32000 characters (a worksheet part of about 58 MB that packs to about 1 MB) as openpyxl
writes it.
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

# Point tables as a German spreadsheet saves them: thousands formats, CSV with ";".
#
# Makes two sheets (number formats "#.##0" and "#.##0,00", German locale), has LibreOffice save
# each headless as CSV (separator ";", text in double quotes, UTF-8, cells as shown) and puts the
# CSV files beside this script. The tests read the committed CSV files; run this again
# (python3 make_spreadsheet_csv.py) only to make them anew; it needs `soffice`, e.g. Debian's
# libreoffice-calc-nogui.
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent

# Nr, X, Y, Z of a tube's points in millimetres.
POINTS = [
    (1, 0, 0, 0),
    (2, 1500, 0, 0),
    (3, 1500, 1250, 0),
    (4, 1500, 1250, -2000),
    (5, 3000.5, 1250.25, -2000),
]

SHEETS = {
    # name: (decimal places of X, Y, Z)
    "tabelle_tausender.csv": 0,    # "#.##0": 3000,5 shows as 3.001
    "tabelle_tausender_komma.csv": 2,  # "#.##0,00"
}

NS = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"'
)


def sheet(decimals):
    def text(value):
        return f'<table:table-cell office:value-type="string"><text:p>{value}</text:p></table:table-cell>'

    def number(value, style=None):
        styled = f' table:style-name="{style}"' if style else ""
        return f'<table:table-cell{styled} office:value-type="float" office:value="{value}"/>'

    rows = ["<table:table-row>" + "".join(text(t) for t in ("Nr", "X", "Y", "Z")) + "</table:table-row>"]
    for nr, *xyz in POINTS:
        rows.append("<table:table-row>" + number(nr) + "".join(number(v, "grouped") for v in xyz) +
                    "</table:table-row>")
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<number:number-style style:name="N1" number:language="de" number:country="DE">
<number:number number:decimal-places="{decimals}" number:min-decimal-places="{decimals}" number:min-integer-digits="1" number:grouping="true"/>
</number:number-style>
<style:style style:name="grouped" style:family="table-cell" style:data-style-name="N1"/>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Punkte">
{chr(10).join(rows)}
</table:table></office:spreadsheet></office:body></office:document>
'''


def main():
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice not found")
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        for name, decimals in SHEETS.items():
            source = work / (pathlib.Path(name).stem + ".fods")
            source.write_text(sheet(decimals), encoding="utf-8")
            # 59: ";", 34: '"', 76: UTF-8, 1: from the first line, 1031: German (Germany).
            subprocess.run([soffice, f"-env:UserInstallation=file://{work}/profile", "--headless",
                            "--convert-to", "csv:Text - txt - csv (StarCalc):59,34,76,1,,1031",
                            "--outdir", str(work), str(source)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.copyfile(work / name, HERE / name)
            print(name + ":\n" + (HERE / name).read_text(encoding="utf-8"))


if __name__ == "__main__":
    main()

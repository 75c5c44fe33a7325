#!/usr/bin/env python3
"""Hexalvina's engine side by side with LibreOffice Calc (headless, a black box).

Generates each workload as .hxv (through hexalvina_calc, the project's own API) and as .fods,
runs both engines alternately (one warm-up, then three runs each; the peer on a profile prepared
once, so that it starts as it does on a desk), checks that every value agrees,
and prints the times and memory with each engine's start-up (an almost empty workbook) subtracted.

Usage: bench/hexalvina/comparar.py [--calc build/bench/hexalvina_calc] [--cargas a,b,...]
"""
import argparse
import csv
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CARGAS = [
    # (name in hexalvina_calc, n, label)
    ("independientes", 100000, "100 000 independent formulas (=Bi*2+Ci)"),
    ("independientes", 200000, "200 000 independent formulas"),
    ("cadena", 40000, "chain of 40 000 (=A(i-1)+1)"),
    ("cadena", 400000, "chain of 400 000"),
    ("acumulados", 10000, "10 000 running totals =SUMA($A$1:Ai)"),
    ("buscarv", 2000, "2 000 BUSCARV over 10 000 rows"),
    ("buscarv_exacta", 50000, "50 000 exact BUSCARV over 50 000 rows"),
    ("buscarv_ordenada", 50000, "50 000 sorted BUSCARV over 50 000 rows"),
    ("coincidir", 50000, "50 000 exact COINCIDIR of texts over 50 000 rows"),
]
FILAS_BLOQUE = 50000  # as hexalvina_calc lays the sheets out


def col(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def ref(f, c, abs_=False):
    d = "$" if abs_ else ""
    return f"[.{d}{col(c)}{d}{f + 1}]"


def codigo(i):
    return f"cod{i:05d}"


def celdas(carga, n):
    """{(row, col): ('n', value) | ('s', text) | ('f', of-formula)} laid out as hexalvina_calc does."""
    m = {}
    if carga == "independientes":
        for i in range(n):
            f, c = i % FILAS_BLOQUE, 3 * (i // FILAS_BLOQUE)
            m[(f, c + 1)] = ("n", i)
            m[(f, c + 2)] = ("n", i % 7)
            m[(f, c)] = ("f", f"of:={ref(f, c + 1)}*2+{ref(f, c + 2)}")
    elif carga == "cadena":
        m[(0, 0)] = ("n", 1)
        for i in range(1, n):
            f, c = i % FILAS_BLOQUE, i // FILAS_BLOQUE
            fa, ca = (i - 1) % FILAS_BLOQUE, (i - 1) // FILAS_BLOQUE
            m[(f, c)] = ("f", f"of:={ref(fa, ca)}+1")
    elif carga == "acumulados":
        for i in range(n):
            m[(i, 0)] = ("n", i % 10)
            m[(i, 1)] = ("f", f"of:=SUM([.$A$1:.A{i + 1}])")
    elif carga == "buscarv":
        for i in range(10000):
            m[(i, 0)] = ("n", i * 3)
            m[(i, 1)] = ("n", i)
        for i in range(n):
            m[(i, 3)] = ("n", (i * 7919 % 10000) * 3)
            m[(i, 4)] = ("f", f"of:=VLOOKUP([.D{i + 1}];[.$A$1:.$B$10000];2;0)")
    elif carga in ("buscarv_exacta", "buscarv_ordenada"):
        exacta = carga == "buscarv_exacta"
        for i in range(50000):
            m[(i, 0)] = ("n", i * 3)
            m[(i, 1)] = ("n", i)
        for i in range(n):
            m[(i, 3)] = ("n", (i * 7919 % 50000) * 3 + (0 if exacta else 1))
            m[(i, 4)] = ("f", f"of:=VLOOKUP([.D{i + 1}];[.$A$1:.$B$50000];2;{0 if exacta else 1})")
    elif carga == "coincidir":
        for i in range(50000):
            m[(i, 0)] = ("s", codigo(i))
        for i in range(n):
            m[(i, 3)] = ("s", codigo(i * 7919 % 50000))
            m[(i, 4)] = ("f", f"of:=MATCH([.D{i + 1}];[.$A$1:.$A$50000];0)")
    elif carga == "vacio":
        m[(0, 0)] = ("n", 1)
    return m


def escribir_fods(m, ruta):
    filas = {}
    for (f, c), v in m.items():
        filas.setdefault(f, {})[c] = v
    with open(ruta, "w", encoding="utf-8") as s:
        s.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
                'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
                '<office:body><office:spreadsheet><table:table table:name="Hoja1">\n')
        anterior = -1
        for f in sorted(filas):
            if f > anterior + 1:
                s.write(f'<table:table-row table:number-rows-repeated="{f - anterior - 1}"><table:table-cell/></table:table-row>\n')
            s.write("<table:table-row>")
            c0 = 0
            for c in sorted(filas[f]):
                if c > c0:
                    s.write(f'<table:table-cell table:number-columns-repeated="{c - c0}"/>')
                k, v = filas[f][c]
                if k == "n":
                    s.write(f'<table:table-cell office:value-type="float" office:value="{v}"/>')
                elif k == "s":  # plain letters and digits only: nothing to escape
                    s.write(f'<table:table-cell office:value-type="string"><text:p>{v}</text:p></table:table-cell>')
                else:
                    s.write(f'<table:table-cell table:formula="{v}"/>')
                c0 = c + 1
            s.write("</table:table-row>\n")
            anterior = f
        s.write("</table:table></office:spreadsheet></office:body></office:document>\n")


def rss_arbol(pid):
    """Resident bytes of a process and all its descendants, 0 once gone."""
    total, pendientes = 0, [pid]
    pagina = os.sysconf("SC_PAGE_SIZE")
    while pendientes:
        p = pendientes.pop()
        try:
            with open(f"/proc/{p}/statm") as f:
                total += int(f.read().split()[1]) * pagina
            for t in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{t}/children") as f:
                    pendientes += [int(x) for x in f.read().split()]
        except (FileNotFoundError, ProcessLookupError, ValueError):
            pass
    return total


def correr(cmd, arbol=False):
    """(seconds, peak resident MB, last sampled resident MB). A single process's peak comes from
    GNU time; with `arbol` the whole process tree is sampled every 5 ms instead (LibreOffice runs
    its engine in a child)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as medida:
        t0 = time.perf_counter()
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", medida.name] + cmd,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        pico = ultimo = 0
        while p.poll() is None:
            r = rss_arbol(p.pid)
            if r:
                ultimo = r
            pico = max(pico, r)
            time.sleep(0.005)
        t = time.perf_counter() - t0
        err = p.stderr.read().decode(errors="replace")
        p.stderr.close()
        if p.returncode != 0:
            sys.exit(f"falló {' '.join(cmd)}: {err}")
        kb = int(medida.read().split()[-1])
    mb = 1048576.0
    if arbol:
        return t, pico / mb, ultimo / mb
    return t, kb / 1024.0, kb / 1024.0


def leer_csv(ruta):
    with open(ruta, newline="", encoding="utf-8") as f:
        return [fila for fila in csv.reader(f)]


def numero(t):
    t = t.strip()
    if t == "":
        return None
    try:
        return float(t)
    except ValueError:
        return t


def comparar_csv(a, b):
    """Number of cells that differ between two CSV tables (trailing empty fields ignored)."""
    malas = 0
    for i in range(max(len(a), len(b))):
        fa = a[i] if i < len(a) else []
        fb = b[i] if i < len(b) else []
        for j in range(max(len(fa), len(fb))):
            x = numero(fa[j]) if j < len(fa) else None
            y = numero(fb[j]) if j < len(fb) else None
            if isinstance(x, float) and isinstance(y, float):
                if not math.isclose(x, y, rel_tol=1e-9, abs_tol=1e-9):
                    malas += 1
            elif x != y:
                malas += 1
    return malas


PRUEBA_GRAFICA = "GraphicsRenderTests.log"  # written by the peer's graphics self-test


def preparar_perfil(soffice, carpeta, primera_corrida):
    """Creates the peer's profile with one run, then stamps it with the running version. A headless
    first start never writes that stamp, and without it every start takes itself for the first one
    after an update and runs the graphics self-test (seconds and a hundred MB more each time)."""
    primera_corrida()
    salida = subprocess.run([soffice, "--version"], capture_output=True, text=True).stdout
    partes = salida.split()
    version = ".".join(partes[1].split(".")[:2]) if len(partes) > 1 else ""
    xcu = os.path.join(carpeta, "user", "registrymodifications.xcu")
    if not version or not os.path.exists(xcu):
        sys.exit(f"could not prepare LibreOffice's profile ({salida.strip() or 'no version'})")
    with open(xcu, encoding="utf-8") as f:
        texto = f.read()
    if "ooSetupLastVersion" not in texto:
        sello = ('<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" '
                 f'oor:op="fuse"><value>{version}</value></prop></item>\n')
        texto = texto.replace("</oor:items>", sello + "</oor:items>")
        with open(xcu, "w", encoding="utf-8") as f:
            f.write(texto)
    prueba = os.path.join(carpeta, "user", PRUEBA_GRAFICA)
    if os.path.exists(prueba):
        os.remove(prueba)  # so that a self-test during the runs shows


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser()
    ap.add_argument("--calc", default=os.path.join(raiz, "build", "bench", "hexalvina_calc"))
    ap.add_argument("--soffice", default=shutil.which("soffice") or "soffice")
    ap.add_argument("--cargas", default="", help="comma-separated names to keep, e.g. cadena,buscarv")
    ap.add_argument("--corridas", type=int, default=3)
    args = ap.parse_args()

    tmp = tempfile.mkdtemp(prefix="hexalvina_comparar_")
    carpeta_perfil = os.path.join(tmp, "perfil")
    perfil = "file://" + carpeta_perfil  # a profile of its own: no other instance is reused

    def oficina(fods):
        salida = os.path.join(tmp, "lo")
        os.makedirs(salida, exist_ok=True)
        t, mb, fin = correr([args.soffice, f"-env:UserInstallation={perfil}", "--headless", "--norestore",
                             "--convert-to", "csv", "--outdir", salida, fods], arbol=True)
        return t, mb, fin, os.path.join(salida, os.path.splitext(os.path.basename(fods))[0] + ".csv")

    def hexalvina(hxv):
        csv_ = os.path.join(tmp, os.path.splitext(os.path.basename(hxv))[0] + ".hx.csv")
        t, mb, fin = correr([args.calc, hxv, csv_])
        return t, mb, fin, csv_

    def preparar(carga, n):
        base = os.path.join(tmp, f"{carga}_{n}")
        correr([args.calc, "generar", carga, str(n), base + ".hxv"])
        escribir_fods(celdas(carga, n), base + ".fods")
        return base + ".hxv", base + ".fods"

    def medir(hxv, fods):
        oficina(fods)  # warm-up
        hexalvina(hxv)
        lo, hx = [], []
        for _ in range(args.corridas):
            lo.append(oficina(fods))
            hx.append(hexalvina(hxv))
        mediana = lambda xs, k: statistics.median(x[k] for x in xs)
        return ((mediana(lo, 0), mediana(lo, 1), mediana(lo, 2), lo[-1][3]),
                (mediana(hx, 0), mediana(hx, 1), mediana(hx, 2), hx[-1][3]))

    hxv0, fods0 = preparar("vacio", 1)
    preparar_perfil(args.soffice, carpeta_perfil, lambda: oficina(fods0))
    # Memory: each run's peak resident size, and what it adds to the peak of the almost empty run
    # (LibreOffice's own start-up peak hides a workbook that needs less than it).
    (lo_t0, lo_m0, _, _), (hx_t0, hx_m0, _, _) = medir(hxv0, fods0)
    print(f"start-up: LibreOffice {lo_t0:.2f} s, peak {lo_m0:.0f} MB; hexalvina_calc {hx_t0 * 1000:.0f} ms, "
          f"peak {hx_m0:.0f} MB")
    print()
    print("| workload | LibreOffice | Hexalvina | ratio (time) | Hexalvina's memory per formula |")
    print("|---|---|---|---|---|")
    filtro = set(x for x in args.cargas.split(",") if x)
    fallos = 0
    for carga, n, etiqueta in CARGAS:
        if filtro and carga not in filtro:
            continue
        hxv, fods = preparar(carga, n)
        (lo_t, lo_m, _, lo_csv), (hx_t, hx_m, _, hx_csv) = medir(hxv, fods)
        malas = comparar_csv(leer_csv(lo_csv), leer_csv(hx_csv))
        fallos += malas
        lo_t, hx_t = max(lo_t - lo_t0, 1e-3), max(hx_t - hx_t0, 1e-3)
        lo_d, hx_d = max(lo_m - lo_m0, 0), max(hx_m - hx_m0, 0)
        nota = "" if malas == 0 else f" **{malas} values differ**"
        print(f"| {etiqueta} | {lo_t:.3f} s, peak {lo_m:.0f} MB (+{lo_d:.0f}) | {hx_t:.3f} s, peak {hx_m:.0f} MB "
              f"(+{hx_d:.0f}) | {lo_t / hx_t:.1f}× | {hx_d * 1024 / n:.2f} KB |{nota}", flush=True)
    if os.path.exists(os.path.join(carpeta_perfil, "user", PRUEBA_GRAFICA)):
        print("warning: LibreOffice ran its graphics self-test during the runs; its figures include it")
    shutil.rmtree(tmp, ignore_errors=True)
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())

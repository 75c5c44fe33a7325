#!/usr/bin/env python3
"""Writes libro.fodt: about 300 pages of mixed paragraphs for the import and export benchmark.
Then: soffice --headless --convert-to docx libro.fodt (LibreOffice, used only to make the file)."""
import random

random.seed(20261221)
palabras = ("el la los las un una de del en con por para que como más pero sin sobre entre "
            "escuela alumno maestra cuaderno lápiz pizarrón recreo patio biblioteca lectura "
            "número problema respuesta ejercicio historia geografía ciencia experimento planta "
            "animal río montaña ciudad pueblo camino árbol año mañana tarde noche niño niña "
            "canción música dibujo color rojo azul verde amarillo grande pequeño nuevo viejo "
            "leer escribir contar sumar restar pensar aprender enseñar jugar correr mirar").split()
estilos = ["", "B", "I", "U", "ROJO", "T105", "SANS"]

# A pool of phrases keeps the package small (LZ77 finds the repeats) while runs still vary.
frases = [" ".join(random.choice(palabras) for _ in range(random.randint(4, 14))) for _ in range(300)]

partes = []
for i in range(6000):
    alin = random.choice(["", "", "", "PC", "PJ"])
    attr = f' text:style-name="{alin}"' if alin else ""
    trozos = []
    for _ in range(random.randint(2, 5)):
        est = random.choice(estilos)
        t = random.choice(frases) + " "
        trozos.append(f'<text:span text:style-name="{est}">{t}</text:span>' if est else t)
    partes.append(f"<text:p{attr}>{''.join(trozos)}</text:p>")

cabecera = open("formatos.fodt", encoding="utf-8").read().split("<office:body>")[0]
with open("libro.fodt", "w", encoding="utf-8") as f:
    f.write(cabecera + "<office:body><office:text>\n" + "\n".join(partes) +
            "\n</office:text></office:body></office:document>\n")

#!/usr/bin/env python3
# Writes presentacion_200.fodp: 200 slides, each with a title, a bulleted body and its own picture.
# The benchmark's .pptx is LibreOffice's conversion of it:
#   soffice --headless --convert-to pptx presentacion_200.fodp
import base64
import subprocess

CABECERA = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1">
   <style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="33.867cm" fo:page-height="19.05cm" style:print-orientation="landscape"/>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body>
  <office:presentation>
'''

PAGINA = '''   <draw:page draw:name="d{n}" draw:master-page-name="Default">
    <draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="29.8cm" svg:height="3cm"><draw:text-box><text:p>Diapositiva {n}</text:p></draw:text-box></draw:frame>
    <draw:frame presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="14cm" svg:height="10cm"><draw:text-box><text:list><text:list-item><text:p>Primer punto de la diapositiva {n}</text:p></text:list-item><text:list-item><text:p>Segundo punto</text:p></text:list-item></text:list></draw:text-box></draw:frame>
    <draw:frame svg:x="18cm" svg:y="5cm" svg:width="12cm" svg:height="9cm"><draw:image><office:binary-data>{png}</office:binary-data></draw:image></draw:frame>
   </draw:page>
'''


def imagen(i):
    # A different small picture per slide (ImageMagick), so no two media parts are alike.
    return subprocess.run(
        ['convert', '-size', '96x72', 'gradient:#%02x6699-#ffcc%02x' % (i, 255 - i), '-fill', '#223344',
         '-draw', 'circle %d,36 %d,50' % (20 + i % 50, 20 + i % 50), 'png:-'],
        capture_output=True, check=True).stdout


with open('presentacion_200.fodp', 'w', encoding='utf-8') as f:
    f.write(CABECERA)
    for i in range(200):
        f.write(PAGINA.format(n=i + 1, png=base64.b64encode(imagen(i)).decode()))
    f.write('  </office:presentation>\n </office:body>\n</office:document>\n')

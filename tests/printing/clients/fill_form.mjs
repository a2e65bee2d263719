// Fills a PDF form as a student's program does and saves it:
//   node fill_form.mjs pdfjs|pdflib IN.pdf OUT.pdf VALUES.json
// VALUES.json maps field names to the text typed. pdf.js (the engine of
// Firefox's viewer) draws the typed text with the form's own font when it
// saves; pdf-lib draws it with the font it is given, here the one the form
// embeds. Prints how many fields were filled; fails when one is missing.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const [client, input, output, valuesFile] = process.argv.slice(2);
if (!client || !input || !output || !valuesFile) {
  console.error("usage: fill_form.mjs pdfjs|pdflib IN.pdf OUT.pdf VALUES.json");
  process.exit(2);
}
const values = JSON.parse(fs.readFileSync(valuesFile, "utf8"));
const bytes = new Uint8Array(fs.readFileSync(input));
const require = createRequire(path.join(process.cwd(), "noop.js"));

async function fillWithPdfJs() {
  const pdfjs = await import(pathToFileURL(require.resolve("pdfjs-dist/legacy/build/pdf.mjs")).href);
  pdfjs.GlobalWorkerOptions.workerSrc = pathToFileURL(
    require.resolve("pdfjs-dist/legacy/build/pdf.worker.mjs")).href;
  const doc = await pdfjs.getDocument({ data: bytes, isOffscreenCanvasSupported: false, verbosity: 0 }).promise;
  let filled = 0;
  for (let p = 1; p <= doc.numPages; ++p) {
    const page = await doc.getPage(p);
    for (const a of await page.getAnnotations()) {
      if (a.fieldName in values) {
        doc.annotationStorage.setValue(a.id, { value: values[a.fieldName] });
        ++filled;
      }
    }
  }
  const saved = await doc.saveDocument();
  await doc.destroy();
  return [saved, filled];
}

async function fillWithPdfLib() {
  const { PDFDocument, PDFName, PDFDict, PDFArray, decodePDFRawStream } = require("pdf-lib");
  const fontkit = require("@pdf-lib/fontkit");
  const doc = await PDFDocument.load(bytes);
  doc.registerFontkit(fontkit);
  // The form's own font file, from its default resources.
  const acroForm = doc.catalog.lookup(PDFName.of("AcroForm"), PDFDict);
  const fonts = acroForm.lookup(PDFName.of("DR"), PDFDict).lookup(PDFName.of("Font"), PDFDict);
  const type0 = fonts.lookup(fonts.keys()[0], PDFDict);
  const cid = type0.lookup(PDFName.of("DescendantFonts"), PDFArray).lookup(0, PDFDict);
  const file = cid.lookup(PDFName.of("FontDescriptor"), PDFDict).lookup(PDFName.of("FontFile2"));
  const font = await doc.embedFont(decodePDFRawStream(file).decode());
  const form = doc.getForm();
  let filled = 0;
  for (const field of form.getFields()) {
    if (field.getName() in values) {
      form.getTextField(field.getName()).setText(values[field.getName()]);
      ++filled;
    }
  }
  form.updateFieldAppearances(font);
  return [await doc.save({ updateFieldAppearances: false }), filled];
}

const [saved, filled] = client === "pdfjs" ? await fillWithPdfJs()
  : client === "pdflib" ? await fillWithPdfLib()
  : (() => { console.error(`unknown client ${client}`); process.exit(2); })();
fs.writeFileSync(output, saved);
console.log(filled);
if (filled !== Object.keys(values).length) {
  console.error(`filled ${filled} of ${Object.keys(values).length} fields`);
  process.exit(1);
}

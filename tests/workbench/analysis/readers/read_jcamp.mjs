// Reads a JCAMP-DX file with an independent reader and prints every block that holds data as
// JSON: its records and its points.
//   node read_jcamp.mjs FILE
import { readFileSync } from 'node:fs';
import { convert } from 'jcampconverter';

const result = convert(readFileSync(process.argv[2], 'latin1'), { keepRecordsRegExp: /.*/ });
const blocks = result.flatten
  .filter((entry) => entry.spectra.length > 0)
  .map((entry) => ({
    title: entry.title,
    dataType: entry.dataType,
    info: entry.info,
    x: entry.spectra[0].data.x,
    y: entry.spectra[0].data.y,
    firstX: entry.spectra[0].firstX,
    lastX: entry.spectra[0].lastX,
    nbPoints: entry.spectra[0].nbPoints,
  }));
console.log(JSON.stringify({ linked: result.flatten.length > blocks.length, blocks }));

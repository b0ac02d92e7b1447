// A headless xterm.js terminal driven over standard input and output, one
// JSON object a line each way. The test feeds it every byte the program under
// test writes to its pty, and asks for the screen when it wants to look.
//
//   {"write": "<base64 bytes>"}       the terminal takes the bytes, in order
//   {"resize": [columns, rows]}       the window changes size
//   {"show": true}                    answered, once everything before it has
//                                     been taken in, with
//   {"rows": [...], "cursor": [x, y], "size": [columns, rows], "title": "...",
//    "styled": [[x, y, "bg 4, bold"], ...]}
//
// Rows are the visible screen without trailing blanks; the cursor counts
// from 0. "styled" lists every visible cell, blank or not, whose character
// attributes are not the terminal's defaults, each described by its colours
// (a palette number or #rrggbb) and its attributes, in the order of
// ATTRIBUTES. Usage: node xterm_terminal.js COLUMNS ROWS

"use strict";

const readline = require("node:readline");
const { Terminal } = require("@xterm/headless");

const [columns, rows] = process.argv.slice(2, 4).map(Number);
const terminal = new Terminal({ cols: columns, rows: rows, allowProposedApi: true });
let title = "";
terminal.onTitleChange((text) => {
  title = text;
});

const ATTRIBUTES = [
  ["bold", (cell) => cell.isBold()],
  ["dim", (cell) => cell.isDim()],
  ["italic", (cell) => cell.isItalic()],
  ["underline", (cell) => cell.isUnderline()],
  ["blink", (cell) => cell.isBlink()],
  ["inverse", (cell) => cell.isInverse()],
  ["invisible", (cell) => cell.isInvisible()],
  ["strikethrough", (cell) => cell.isStrikethrough()],
  ["overline", (cell) => cell.isOverline()],
];

function colour(name, isDefault, isRGB, value) {
  if (isDefault) return [];
  return [name + " " + (isRGB ? "#" + value.toString(16).padStart(6, "0") : value)];
}

function describe(cell) {
  return [
    ...colour("fg", cell.isFgDefault(), cell.isFgRGB(), cell.getFgColor()),
    ...colour("bg", cell.isBgDefault(), cell.isBgRGB(), cell.getBgColor()),
    ...ATTRIBUTES.filter(([, isSet]) => isSet(cell)).map(([name]) => name),
  ].join(", ");
}

function styledCells(line, row) {
  const styled = [];
  const cell = terminal.buffer.active.getNullCell();
  for (let column = 0; line && column < terminal.cols; ++column) {
    if (line.getCell(column, cell) && !cell.isAttributeDefault()) {
      styled.push([column, row, describe(cell)]);
    }
  }
  return styled;
}

function screen() {
  const buffer = terminal.buffer.active;
  const shown = [];
  const styled = [];
  for (let row = 0; row < terminal.rows; ++row) {
    const line = buffer.getLine(buffer.baseY + row);
    shown.push(line ? line.translateToString(true) : "");
    styled.push(...styledCells(line, row));
  }
  return {
    rows: shown,
    cursor: [buffer.cursorX, buffer.cursorY],
    size: [terminal.cols, terminal.rows],
    title: title,
    styled: styled,
  };
}

function answer(object) {
  process.stdout.write(JSON.stringify(object) + "\n");
}

readline.createInterface({ input: process.stdin }).on("line", (line) => {
  const request = JSON.parse(line);
  if (request.write !== undefined) {
    terminal.write(Buffer.from(request.write, "base64"));
  } else if (request.resize !== undefined) {
    terminal.resize(request.resize[0], request.resize[1]);
  } else if (request.show) {
    // The terminal parses what it was given in later ticks; an empty write
    // calls back once everything written before it has been taken in.
    terminal.write("", () => answer(screen()));
  }
});

// A headless xterm.js terminal driven over standard input and output, one
// JSON object a line each way. The test feeds it every byte the program under
// test writes to its pty, and asks for the screen when it wants to look.
//
//   {"write": "<base64 bytes>"}       the terminal takes the bytes, in order
//   {"resize": [columns, rows]}       the window changes size
//   {"show": true}                    answered, once everything before it has
//                                     been taken in, with
//   {"rows": [...], "cursor": [x, y], "size": [columns, rows], "title": "..."}
//
// Rows are the visible screen without trailing blanks; the cursor counts
// from 0. Usage: node xterm_terminal.js COLUMNS ROWS

"use strict";

const readline = require("node:readline");
const { Terminal } = require("@xterm/headless");

const [columns, rows] = process.argv.slice(2, 4).map(Number);
const terminal = new Terminal({ cols: columns, rows: rows, allowProposedApi: true });
let title = "";
terminal.onTitleChange((text) => {
  title = text;
});

function screen() {
  const buffer = terminal.buffer.active;
  const shown = [];
  for (let row = 0; row < terminal.rows; ++row) {
    const line = buffer.getLine(buffer.baseY + row);
    shown.push(line ? line.translateToString(true) : "");
  }
  return {
    rows: shown,
    cursor: [buffer.cursorX, buffer.cursorY],
    size: [terminal.cols, terminal.rows],
    title: title,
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

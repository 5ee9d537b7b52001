/*
 * Produces two small browser games as complete HTML documents, with style and script inline. Both
 * pass their own style, body and script to one shared frame, which supplies the title, the common
 * look and the order of the parts. The games run wholly in the browser: their state lives in
 * script variables, nothing is sent back, and a reload starts afresh. Each script sets up its
 * first round by calling its start function, which the replay button calls again.
 */
#include "tests/peer/DemoAppPages.h"

namespace peer {

namespace {

// Joins the parts without escaping, so they must be trusted literals of this code, and a script
// must not contain its own closing tag. The game's style follows the shared rules and so can
// override them. The script comes after the body because it looks up the body's elements as soon
// as it runs.
QByteArray page(const QByteArray& style, const QByteArray& body, const QByteArray& script)
{
    return R"html(<!DOCTYPE html><html lang="pl"><head><meta charset="utf-8"><title>Demo</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
html{min-height:100%;background:linear-gradient(#fdfbf4,#efe6cf)}
body{margin:0;padding:10px 16px;font:15px/1.4 sans-serif;color:#222;text-align:center}
h1{font-size:22px;margin:4px 0;color:#8a4b08}
p{margin:6px 0}
button{font:bold 16px sans-serif;color:#fff;background:#2f7fd8;border:0;border-radius:8px;padding:10px 18px;margin:8px 4px}
button:active{background:#1d5fa8}
#message{min-height:24px;font-weight:bold;color:#2f6b2f}
)html" + style + "</style></head><body>" + body + "<script>" + script + "</script></body></html>";
}

} // namespace

QByteArray DemoAppPages::guessingGame()
{
    // The secret is 1 plus the floor of a random number below 1 times 100, so 0.5 gives 51 and the
    // range is 1 to 100. An empty field parses to NaN, which fails both comparisons; the negated
    // test therefore catches it too, and such an entry is not counted as a try. Cancelling the
    // form's submission keeps the page from reloading and losing the secret.
    return page(R"css(
input{font:22px sans-serif;width:110px;text-align:center;padding:8px;border:2px solid #c9b68a;border-radius:8px}
#tries{color:#666;font-size:13px}
)css",
                R"html(<h1>Zgadnij liczbę</h1>
<p>Pomyślałem liczbę od 1 do 100.<br>Zgadniesz, jaka to liczba?</p>
<form id="form"><input id="guess" type="number" min="1" max="100" inputmode="numeric" autocomplete="off"><br>
<button type="submit">Sprawdź</button></form>
<p id="message"></p><p id="tries"></p>
<button id="again" type="button" hidden>Jeszcze raz</button>)html",
                R"js(
var secret, tries;
function start() {
  secret = 1 + Math.floor(Math.random() * 100); tries = 0;
  document.getElementById('message').textContent = '';
  document.getElementById('tries').textContent = '';
  document.getElementById('again').hidden = true;
  document.getElementById('guess').value = '';
}
document.getElementById('form').onsubmit = function (event) {
  event.preventDefault();
  var field = document.getElementById('guess');
  var guess = parseInt(field.value, 10);
  var message = document.getElementById('message');
  if (!(guess >= 1 && guess <= 100)) { message.textContent = 'Wpisz liczbę od 1 do 100.'; return; }
  tries++;
  if (guess < secret) message.textContent = guess + ' to za mało.';
  else if (guess > secret) message.textContent = guess + ' to za dużo.';
  else { message.textContent = 'Brawo! To ' + secret + '.'; document.getElementById('again').hidden = false; }
  document.getElementById('tries').textContent = 'Próby: ' + tries;
  field.value = '';
};
document.getElementById('again').onclick = start;
start();
)js");
}

QByteArray DemoAppPages::boardGame()
{
    // Cells 0 to 8 run row by row. The page completes its own line if it can, else blocks the
    // player's, else takes the centre, else a random free cell. With X on 0 and 1 and O on 4, it
    // blocks at 2, then wins at 6 if that stays free. The result is checked after the player's
    // move and again after the answer, so the page never looks for a cell on a full board. Lines
    // are tested before fullness, so a win with the ninth mark is no draw.
    return page(R"css(
#board{display:grid;grid-template-columns:repeat(3,66px);grid-gap:6px;justify-content:center;margin:10px auto}
#board button{width:66px;height:66px;margin:0;padding:0;font:bold 38px sans-serif;background:#fff;border:2px solid #c9b68a;color:#2f7fd8}
#board button.o{color:#d8432f}
)css",
                R"html(<h1>Kółko i krzyżyk</h1>
<p>Grasz krzyżykami, zaczynasz.</p>
<div id="board"></div>
<p id="message"></p>
<button id="again" type="button" hidden>Jeszcze raz</button>)html",
                R"js(
var lines = [[0,1,2],[3,4,5],[6,7,8],[0,3,6],[1,4,7],[2,5,8],[0,4,8],[2,4,6]];
var cells, over;
function winner() {
  for (var i = 0; i < lines.length; i++) {
    var l = lines[i];
    if (cells[l[0]] && cells[l[0]] === cells[l[1]] && cells[l[1]] === cells[l[2]]) return cells[l[0]];
  }
  return cells.indexOf('') < 0 ? '=' : '';
}
function completing(mark) {
  for (var i = 0; i < lines.length; i++) {
    var l = lines[i], marks = 0, free = -1;
    for (var j = 0; j < 3; j++) { if (cells[l[j]] === mark) marks++; else if (!cells[l[j]]) free = l[j]; }
    if (marks === 2 && free >= 0) return free;
  }
  return -1;
}
function answer() {
  var move = completing('O');
  if (move < 0) move = completing('X');
  if (move < 0 && !cells[4]) move = 4;
  if (move < 0) {
    var free = [];
    cells.forEach(function (c, i) { if (!c) free.push(i); });
    move = free[Math.floor(Math.random() * free.length)];
  }
  cells[move] = 'O';
}
function finish() {
  var w = winner();
  if (!w) return;
  over = true;
  document.getElementById('message').textContent = w === 'X' ? 'Wygrałeś!' : w === 'O' ? 'Tym razem wygrałem ja.' : 'Remis.';
  document.getElementById('again').hidden = false;
}
function draw() {
  var board = document.getElementById('board');
  board.innerHTML = '';
  cells.forEach(function (c, i) {
    var b = document.createElement('button');
    b.textContent = c === 'X' ? '×' : c === 'O' ? '○' : '';
    if (c === 'O') b.className = 'o';
    b.onclick = function () {
      if (over || cells[i]) return;
      cells[i] = 'X'; finish();
      if (!over) { answer(); finish(); }
      draw();
    };
    board.appendChild(b);
  });
}
function start() {
  cells = ['', '', '', '', '', '', '', '', '']; over = false;
  document.getElementById('message').textContent = '';
  document.getElementById('again').hidden = true;
  draw();
}
document.getElementById('again').onclick = start;
start();
)js");
}

} // namespace peer

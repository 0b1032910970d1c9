// Stand-in page, embedded when the checkout has no page build: it shows that
// the window, its embedded files and its command channel work.
const root = document.getElementById('root');
const heading = document.createElement('h1');
heading.textContent = 'NOLT Client';
const note = document.createElement('p');
note.textContent = 'Strona programu nie została zbudowana. To jest strona zastępcza.';
const channel = document.createElement('p');
channel.className = 'channel';
channel.textContent = window.__NOLT_SHELL__ ? 'Kanał poleceń: gotowy.' : 'Kanał poleceń: niedostępny.';
root.append(heading, note, channel);

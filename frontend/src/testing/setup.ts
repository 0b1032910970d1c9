// Page tests run in Polish, the page's own language, whatever the machine's locale is.
// Tests of English load the language modules afresh or use the language-taking forms.
window.localStorage.setItem('nolt.locale.v1', 'pl');

import { describe, expect, it } from 'vitest';
import { cppStringLiterals } from './cppLiterals';

describe('C++ string literals', () => {
  it.each([
    ['a plain literal', 'auto k = "Brak paczki.";', ['Brak paczki.']],
    ['UTF-8 text as written', 'constexpr char kText[] = "Najpierw zamknij Minecraft.";', ['Najpierw zamknij Minecraft.']],
    ['adjacent literals joined across lines and comments', '"Nie można " // why\n  /* more */ "odczytać kolejki.";', ['Nie można odczytać kolejki.']],
    ['prefixed pieces joined', 'u8"Pobieranie " u8"plików…"', ['Pobieranie plików…']],
    ['escapes', String.raw`"a\"b\\c\n\x41\101\u00f3\U0001F600"`, ['a"b\\c\nAAó😀']],
    ['UTF-8 bytes written as hex escapes', String.raw`"Nie mo\xc5\xbcna"`, ['Nie można']],
    ['a spliced line', '"Pobie\\\nranie"', ['Pobieranie']],
    ['raw strings with and without a delimiter', 'R"(a "quoted" \\n)" u8R"xy(b)"c)xy"', ['a "quoted" \\nb)"c']],
    ['a user-defined suffix', 'using namespace std::literals; auto v = "abc"sv;', ['abc']],
    ['separate literals stay separate', 'f("a", "b"); g("c");', ['a', 'b', 'c']],
    ['quotes inside comments and character literals are no literals', "// \"not\"\n/* \"no\" */ char q = '\"'; char e = '\\''; \"yes\"", ['yes']],
    ['digit separators are no character literals', 'auto n = 1\'000\'000; auto s = "x";', ['x']],
    ['prefixed character literals', "auto c = u8'\"'; auto s = \"y\";", ['y']],
    ['an include path', '#include "core/result.hpp"\nint x;', ['core/result.hpp']],
  ])('%s', (_name, source, literals) => {
    expect(cppStringLiterals(source)).toEqual(literals);
  });
});

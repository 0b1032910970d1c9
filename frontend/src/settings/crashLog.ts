// The local crash-log analysis: which categories of likely causes a log's text
// shows. Only the category keys leave this module, never the log's content.

export const crashLogLimitBytes = 2_097_152;

export type CrashCategory =
  | 'memory'
  | 'java'
  | 'dependencies'
  | 'graphics'
  | 'mixin'
  | 'disk'
  | 'corrupt'
  | 'permission'
  | 'network';

function literal(phrase: string): string {
  return phrase.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

interface CategoryRule {
  key: CrashCategory;
  /** Phrases compared literally; `patterns` are regular expressions. */
  phrases: readonly string[];
  patterns?: readonly string[];
  hint: string;
}

const rules: readonly CategoryRule[] = [
  {
    key: 'memory',
    phrases: ['OutOfMemoryError', 'Java heap space', 'GC overhead limit exceeded'],
    hint: 'Pamięć: sprawdź dostępny RAM i ustawienie instancji.',
  },
  {
    key: 'java',
    phrases: ['UnsupportedClassVersionError', 'class file version', 'requires Java', 'Could not create the Java Virtual Machine'],
    // Its dots match any character.
    patterns: ['java.lang.UnsupportedClassVersionError'],
    hint: 'Java: sprawdź wymaganą wersję środowiska.',
  },
  {
    key: 'dependencies',
    phrases: [
      'Incompatible mods found',
      'Mod resolution failed',
      'Missing mandatory dependencies',
      'ModLoadingException',
      'Dependency resolution failed',
    ],
    patterns: ['requires (?:version|any version) of'],
    hint: 'Mody: sprawdź zależności i wersje.',
  },
  {
    key: 'graphics',
    phrases: ['GLFW error', 'OpenGL error', 'Failed to create window', 'GLFW initialization failed'],
    hint: 'Grafika: sprawdź sterownik i zgodność OpenGL.',
  },
  {
    key: 'mixin',
    phrases: ['MixinApplyError', 'MixinTransformerError', 'InvalidMixinException'],
    hint: 'Mixin: możliwy konflikt lub niezgodna wersja moda.',
  },
  { key: 'disk', phrases: ['No space left on device', 'Not enough space', 'Disk full'], hint: 'Dysk: sprawdź wolne miejsce.' },
  {
    key: 'corrupt',
    phrases: ['ZipException', 'Invalid CEN header', 'zip END header not found', 'invalid LOC header'],
    hint: 'Pliki: możliwe uszkodzone archiwum. Sprawdź gotowość instancji i pobierz zweryfikowane pliki ponownie.',
  },
  {
    key: 'permission',
    phrases: ['AccessDeniedException', 'Permission denied', 'Access is denied'],
    hint: 'Uprawnienia: sprawdź dostęp do folderu instancji lub czy plik nie jest używany przez inny proces.',
  },
  {
    key: 'network',
    phrases: ['UnknownHostException', 'ConnectException', 'SSLHandshakeException', 'SocketTimeoutException'],
    hint: 'Sieć: sprawdź połączenie internetowe, datę i godzinę. Nie wyłączaj weryfikacji certyfikatów.',
  },
];

const matchers = rules.map((rule) => ({
  key: rule.key,
  expression: new RegExp([...rule.phrases.map(literal), ...(rule.patterns ?? [])].join('|'), 'i'),
}));

/** The Polish hint of a category. */
export function crashHint(key: CrashCategory): string {
  return rules.find((rule) => rule.key === key)!.hint;
}

/** The categories the text shows, in table order, each once. */
export function crashCategories(text: string): CrashCategory[] {
  return matchers.filter((matcher) => matcher.expression.test(text)).map((matcher) => matcher.key);
}

"""A small CQL/WQL select: SELECT list FROM class [WHERE comparisons joined by AND (or a comma), OR, NOT, parentheses]."""

import re

from repository import value_text

TOKEN = re.compile(r"\s*(?:(?P<str>'(?:[^']|'')*')|" r'(?P<dstr>"(?:[^"\\]|\\.)*")|'
                   r"(?P<num>-?\d+(?:\.\d+)?)|(?P<op><>|!=|<=|>=|=|<|>)"
                   r"|(?P<punct>[*,()])|(?P<word>[A-Za-z_][A-Za-z0-9_.]*))")


class QueryError(ValueError):
    pass


class Query:
    def __init__(self, properties, classname, where):
        self.properties = properties   # None for *
        self.classname = classname
        self.where = where             # callable(instance) -> bool, or None

    def matches(self, inst):
        return self.where is None or bool(self.where(inst))


def tokenize(text):
    pos, tokens = 0, []
    text = text.rstrip().rstrip(";")
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.end() == pos:
            if text[pos:].strip() == "":
                break
            raise QueryError("cannot read the query at %r" % text[pos:pos + 20])
        kind = m.lastgroup
        value = m.group(kind)
        if kind == "str":
            value = value[1:-1].replace("''", "'")
        elif kind == "dstr":
            # WQL's double-quoted literal: a backslash takes the next character as it is.
            kind, value = "str", re.sub(r"\\(.)", r"\1", value[1:-1])
        tokens.append((kind, value))
        pos = m.end()
    return tokens


def parse(text):
    p = _Parser(tokenize(text))
    p.keyword("SELECT")
    props = None
    if p.peek() == ("punct", "*"):
        p.next()
    else:
        props = [p.word()]
        while p.peek() == ("punct", ","):
            p.next()
            props.append(p.word())
    p.keyword("FROM")
    classname = p.word()
    where = None
    if p.peek() is not None:
        p.keyword("WHERE")
        where = p.disjunction()
    if p.peek() is not None:
        raise QueryError("unexpected %r after the query" % (p.peek()[1],))
    return Query(props, classname, where)


class _Parser:
    def __init__(self, tokens):
        self.tokens = tokens
        self.pos = 0

    def peek(self):
        return self.tokens[self.pos] if self.pos < len(self.tokens) else None

    def next(self):
        tok = self.peek()
        if tok is None:
            raise QueryError("the query ends too early")
        self.pos += 1
        return tok

    def is_keyword(self, word):
        tok = self.peek()
        return tok is not None and tok[0] == "word" and tok[1].upper() == word

    def keyword(self, word):
        if not self.is_keyword(word):
            raise QueryError("expected %s" % word)
        self.pos += 1

    def word(self):
        kind, value = self.next()
        if kind != "word":
            raise QueryError("expected a name, found %r" % value)
        return value

    def disjunction(self):
        left = self.conjunction()
        while self.is_keyword("OR"):
            self.pos += 1
            right = self.conjunction()
            left = (lambda a, b: lambda i: a(i) or b(i))(left, right)
        return left

    def conjunction(self):
        left = self.negation()
        # A comma between comparisons reads as AND, as some consoles write their filters.
        while self.is_keyword("AND") or self.peek() == ("punct", ","):
            self.pos += 1
            right = self.negation()
            left = (lambda a, b: lambda i: a(i) and b(i))(left, right)
        return left

    def negation(self):
        if self.is_keyword("NOT"):
            self.pos += 1
            inner = self.negation()
            return lambda i: not inner(i)
        if self.peek() == ("punct", "("):
            self.pos += 1
            inner = self.disjunction()
            if self.next() != ("punct", ")"):
                raise QueryError("expected )")
            return inner
        return self.comparison()

    def comparison(self):
        prop = self.word().split(".")[-1]
        if self.is_keyword("IS"):
            self.pos += 1
            negate = self.is_keyword("NOT")
            if negate:
                self.pos += 1
            self.keyword("NULL")
            return lambda i: (i.get(prop) is None) != negate
        kind, op = self.next()
        if kind != "op":
            raise QueryError("expected a comparison after %s" % prop)
        kind, literal = self.next()
        if kind == "word" and literal.upper() in ("TRUE", "FALSE"):
            literal = literal.upper() == "TRUE"
        elif kind == "num":
            literal = float(literal) if "." in literal else int(literal)
        elif kind != "str":
            raise QueryError("expected a literal after %s %s" % (prop, op))
        return lambda i: compare(i.get(prop), op, literal)


def compare(value, op, literal):
    if value is None:
        return False
    if isinstance(value, list):
        return any(compare(v, op, literal) for v in value)
    left, right = value, literal
    if isinstance(literal, bool) or isinstance(value, bool):
        left, right = value_text(value).lower(), value_text(literal).lower()
    elif isinstance(literal, (int, float)) and not isinstance(value, (int, float)):
        try:
            left = float(value)
        except (TypeError, ValueError):
            return False
    elif isinstance(literal, str) and not isinstance(value, str):
        left = value_text(value)
    ops = {"=": left == right, "<>": left != right, "!=": left != right}
    if op in ops:
        return ops[op]
    try:
        return {"<": left < right, ">": left > right, "<=": left <= right, ">=": left >= right}[op]
    except TypeError:
        return False

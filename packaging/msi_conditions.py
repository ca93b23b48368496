"""Windows Installer's reading of a condition and of a formatted text, for a set of properties.

The rules evaluate the package's conditions and property setters over the property sets of each
kind of run.
"""
import re


class ConditionError(ValueError):
    """A condition this reading cannot evaluate."""


CONDITION_TOKEN = re.compile(r'\s*(?:(?P<string>"[^"]*")|(?P<integer>-?\d+)'
                             r'|(?P<op><>|<=|>=|[=<>()])|(?P<name>[A-Za-z_][A-Za-z0-9_.]*))')
LOGICAL = ("IMP", "EQV", "XOR", "OR", "AND")  # loosest first; NOT binds tighter than all


def evaluate(condition, properties):
    """Windows Installer's reading of a condition for PROPERTIES ({name: value}; a missing name is
    empty): a property alone is true when it has a value; two integers compare as integers,
    anything else as text; NOT, AND, OR, XOR, EQV, IMP in Windows Installer's precedence. An empty
    condition is true. Raises ConditionError on what this reading does not know (component or
    feature states, substrings, case-insensitive comparisons)."""
    tokens, position = [], 0
    text = condition or ""
    while text[position:].strip():
        match = CONDITION_TOKEN.match(text, position)
        if not match:
            raise ConditionError(f"condition {condition!r}: cannot read {text[position:]!r}")
        kind = match.lastgroup
        value = match[kind]
        if kind == "name" and value.upper() in LOGICAL + ("NOT",):
            kind, value = "logical", value.upper()
        tokens.append((kind, value))
        position = match.end()
    if not tokens:
        return True
    at = 0

    def peek():
        return tokens[at] if at < len(tokens) else (None, None)

    def take():
        nonlocal at
        if at == len(tokens):
            raise ConditionError(f"condition {condition!r} ends early")
        at += 1
        return tokens[at - 1]

    def operand():
        kind, value = take()
        if kind == "string":
            return value[1:-1]
        if kind == "integer":
            return int(value)
        if kind == "name":
            return properties.get(value, "")
        if (kind, value) == ("op", "("):
            inner = logical(0)
            if take() != ("op", ")"):
                raise ConditionError(f"condition {condition!r}: a parenthesis is not closed")
            return bool(inner)
        raise ConditionError(f"condition {condition!r}: unexpected {value!r}")

    def as_integer(value):
        if isinstance(value, bool):
            return None
        if isinstance(value, int):
            return value
        return int(value) if re.fullmatch(r"-?\d+", value) else None

    def comparison():
        left = operand()
        kind, op = peek()
        if kind != "op" or op not in ("=", "<>", "<", ">", "<=", ">="):
            return bool(left)
        take()
        right = operand()
        a, b = as_integer(left), as_integer(right)
        if a is None or b is None:
            if op not in ("=", "<>"):
                a, b = str(left), str(right)
            else:
                return (str(left) == str(right)) == (op == "=")
        return {"=": a == b, "<>": a != b, "<": a < b, ">": a > b, "<=": a <= b, ">=": a >= b}[op]

    def negation():
        if peek() == ("logical", "NOT"):
            take()
            return not negation()
        return comparison()

    def logical(level):
        if level == len(LOGICAL):
            return negation()
        left = logical(level + 1)
        while peek() == ("logical", LOGICAL[level]):
            take()
            right = logical(level + 1)
            left = {"IMP": not left or right, "EQV": left == right, "XOR": left != right,
                    "OR": left or right, "AND": left and right}[LOGICAL[level]]
        return left

    result = logical(0)
    if at != len(tokens):
        raise ConditionError(f"condition {condition!r}: unexpected {tokens[at][1]!r}")
    return result


FORMATTED_PROPERTY = re.compile(r"\[([A-Za-z_][A-Za-z0-9_.]*)\]")


def formatted(text, properties):
    """A Formatted column's text with each [PROPERTY] replaced by its value (empty when it has
    none). Raises ConditionError on any other bracketed form (a file's path, an escape)."""
    if re.search(r"[\[\]{}]", FORMATTED_PROPERTY.sub("", text or "")):
        raise ConditionError(f"formatted text {text!r}: cannot read it")
    return FORMATTED_PROPERTY.sub(lambda match: properties.get(match[1], ""), text or "")

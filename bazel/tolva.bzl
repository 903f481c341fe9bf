"""Build rules that run Tolva's tools, one per kind of generated file.

    load("@tolva//bazel:tolva.bzl", "tolva_rename_header")

    tolva_rename_header(name = "rename_sse2", out = "rename_sse2.h", prefix = "det_",
                        dp_width = "2", sp_width = "4", isa = "sse2")

Each rule writes one file, `out`, with what its tool prints for the rule's
arguments. The arguments are those of the CMake rule of the same name in
lower case: a keyword of one value is a string (widths too), `isas` and
`builds` are lists of strings, and `input` and `keywords` of
tolva_keyword_suffix are labels. The tools are built for, and run in, the
exec configuration, so a cross build runs the build machine's tools. An
action reads the tool and the files named and nothing else, and its command
line holds only paths relative to the execution root: a remote cache or
executor shares it between checkouts and machines.

Analysis refuses what the CMake rules refuse, with their messages: an empty
value (the tool would take it for an argument and print another file), a
list without values, and arguments in a number that the tool refuses.
"""

def _value(name, hint = ""):
    """A keyword of one value, which must not be empty."""
    return struct(name = name, kind = "value", hint = hint)

def _optional(name, hint):
    """A keyword of one value that may be left out (its macro passes [] or [value])."""
    return struct(name = name, kind = "optional", hint = hint)

def _values(name, groups = 1, usage = ""):
    """A keyword of one or more values; the tool takes them in groups of that many."""
    return struct(name = name, kind = "values", hint = "", groups = groups, usage = usage)

def _file(name):
    """A keyword that names a file for the tool to read."""
    return struct(name = name, kind = "file")

_PREFIX = _value("prefix", hint = "pass - for an empty atr prefix")
_ISA = _optional("isa", hint = "leave isa out for a file without ISA name")
_WIDTHS = [_value("dp_width"), _value("sp_width")]
_TYPES = [_value("vdouble"), _value("vfloat"), _value("vint")]

# The rules as the CMake rules of cmake/TolvaGenerate.cmake define them: the
# tool each runs, and the keywords whose values make its command line, in
# order. (hdrgen's two rules are documented by their macros.)
_RULES = {
    "tolva_rename_header": struct(
        tool = "hdrgen",
        keywords = [_PREFIX] + _WIDTHS + [_ISA],
    ),
    "tolva_prototype_header": struct(
        tool = "hdrgen",
        keywords = [_PREFIX] + _WIDTHS + _TYPES + [_value("vint2"), _value("macro"), _ISA],
    ),
    "tolva_dispatch_table": struct(
        tool = "selgen",
        keywords = _WIDTHS + _TYPES + [_values("isas")],
        doc = "The table of dispatchers among the ISA builds (selgen).",
    ),
    "tolva_vector_abi_header": struct(
        tool = "vnamegen",
        keywords = [_value("isa"), _value("mangled_isa")] + _WIDTHS,
        doc = "The header that maps the internal names to vector-ABI names (vnamegen).",
    ),
    "tolva_masked_functions": struct(
        tool = "lanegen",
        keywords = [_value("isa"), _value("mangled_isa"), _value("width")],
        doc = "The masked vector-ABI functions of one precision; a negative width is single precision (lanegen).",
    ),
    "tolva_aliases": struct(
        tool = "fwdgen",
        keywords = [_value(name) for name in ["width", "fp_type", "int_type", "mangled_isa", "extension"]],
        doc = "Aliases or forwarders from the names without ISA part to one ISA's names (fwdgen).",
    ),
    "tolva_declarations_header": struct(
        tool = "declgen",
        keywords = [_values(
            "builds",
            groups = 3,
            usage = "<Mangled ISA> <DP width> <SP width> [<Mangled ISA> <DP width> <SP width> ...]",
        )],
        doc = "The declarations header through which vectorised loops call the library (declgen).",
    ),
    "tolva_keyword_suffix": struct(
        tool = "kwtag",
        keywords = [_file("input"), _file("keywords"), _value("suffix")],
        doc = "A copy of a C source with a suffix after every identifier of a keyword file (kwtag).",
    ),
}

def _attribute(keyword):
    if keyword.kind == "value":
        return attr.string(mandatory = True)
    if keyword.kind == "file":
        return attr.label(mandatory = True, allow_single_file = True)
    return attr.string_list(mandatory = keyword.kind == "values")

def _arguments(ctx, where, keyword):
    """The command-line arguments of one keyword, refused where the CMake rule refuses them."""
    if keyword.kind == "file":
        return [getattr(ctx.file, keyword.name).path]
    values = getattr(ctx.attr, keyword.name)
    if keyword.kind == "value":
        values = [values]
    if keyword.kind == "values" and not values:
        fail("%s: %s has no value" % (where, keyword.name))
    if "" in values:
        fail("%s: %s has an empty value%s" % (where, keyword.name, "; " + keyword.hint if keyword.hint else ""))
    if keyword.kind == "values" and len(values) % keyword.groups:
        tool = _RULES[ctx.attr._kind].tool
        fail("%s: %s takes a multiple of %d arguments, and refuses these %d with its usage text:\n  %s %s" %
             (where, tool, keyword.groups, len(values), tool, keyword.usage))
    return values

def _generate_impl(ctx):
    generation = _RULES[ctx.attr._kind]
    out = ctx.outputs.out
    where = "%s(out %s)" % (ctx.attr._kind, ctx.attr.out.name)
    arguments = []
    for keyword in generation.keywords:
        arguments += _arguments(ctx, where, keyword)
    tool = ctx.executable._tool

    # The tool prints the file; the shell only points its standard output
    # there. The arguments reach the tool as they are, never as shell text.
    ctx.actions.run_shell(
        outputs = [out],
        inputs = [getattr(ctx.file, keyword.name) for keyword in generation.keywords if keyword.kind == "file"],
        tools = [tool],
        arguments = [tool.path, out.path] + arguments,
        command = 'tool="$1" out="$2"; shift 2; exec "$tool" "$@" >"$out"',
        mnemonic = "TolvaGenerate",
        progress_message = "Generating %s (%s)" % (out.short_path, generation.tool),
    )
    return [DefaultInfo(files = depset([out]))]

def _rule(kind):
    generation = _RULES[kind]
    attrs = {
        "out": attr.output(mandatory = True, doc = "The file to write."),
        "_kind": attr.string(default = kind),
        "_tool": attr.label(default = Label("//:" + generation.tool), executable = True, cfg = "exec"),
    }
    for keyword in generation.keywords:
        attrs[keyword.name] = _attribute(keyword)
    return rule(implementation = _generate_impl, attrs = attrs, doc = getattr(generation, "doc", ""))

tolva_dispatch_table = _rule("tolva_dispatch_table")
tolva_vector_abi_header = _rule("tolva_vector_abi_header")
tolva_masked_functions = _rule("tolva_masked_functions")
tolva_aliases = _rule("tolva_aliases")
tolva_declarations_header = _rule("tolva_declarations_header")
tolva_keyword_suffix = _rule("tolva_keyword_suffix")

# hdrgen's rules take isa or leave it out, which a string attribute cannot
# tell from isa = "": their macros hand it on as a list of none or one.
_rename_header = _rule("tolva_rename_header")
_prototype_header = _rule("tolva_prototype_header")

def _given(value):
    return [] if value == None else [value]

def tolva_rename_header(name, isa = None, **kwargs):
    """The rename header: the internal names mapped to the exported names (hdrgen)."""
    _rename_header(name = name, isa = _given(isa), **kwargs)

def tolva_prototype_header(name, isa = None, **kwargs):
    """One ISA's part of the public header, behind its macro (hdrgen)."""
    _prototype_header(name = name, isa = _given(isa), **kwargs)

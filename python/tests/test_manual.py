"""What an editor and a reader see: the version, the docstrings, help() and the stubs."""
import ast
import dataclasses
import enum
import inspect
import os
import pydoc

import bellmor

STUBS = os.path.join(os.path.dirname(bellmor.__file__), "bellmor.pyi")


def test_the_version_is_the_projects():
    assert bellmor.__version__ == os.environ["BELLMOR_TEST_VERSION"]


def public_names():
    return sorted(bellmor.__all__)


def test_every_public_name_and_its_public_members_have_docstrings():
    undocumented = []
    for name in public_names():
        thing = getattr(bellmor, name)
        if not inspect.getdoc(thing):
            undocumented.append(name)
        if inspect.isclass(thing) and not issubclass(thing, enum.Enum):
            for member, value in vars(thing).items():
                if not member.startswith("_") and (callable(value) or isinstance(value, property)):
                    if not inspect.getdoc(getattr(thing, member)):
                        undocumented.append(f"{name}.{member}")
    assert undocumented == []


def test_help_reads_as_a_short_manual():
    text = pydoc.render_doc(bellmor, renderer=pydoc.plaintext)
    for words in ("with bellmor.Board(1) as board:", "setting.channels[0].gain = 10",
                  "BoardBusyError", "Setting.from_profile()", "class Board"):
        assert words in text
    assert "_Setting" not in text     # the native calls stay out of the manual


def stub_tree():
    with open(STUBS) as stubs:
        return ast.parse(stubs.read())


def test_the_stubs_name_what_the_module_has_and_its_enum_members():
    tree = stub_tree()
    stubbed = {node.name: node for node in tree.body
               if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert set(public_names()) <= set(stubbed)
    for name in ("Gain", "FilterType", "ClockSource", "PacerSource"):
        members = [(t.targets[0].id, t.value.value) for t in stubbed[name].body
                   if isinstance(t, ast.Assign)]
        assert members == [(m.name, m.value) for m in getattr(bellmor, name)]


def test_the_stubs_give_each_record_its_fields_in_order():
    stubbed = {node.name: node for node in stub_tree().body if isinstance(node, ast.ClassDef)}
    for name in public_names():
        record = getattr(bellmor, name)
        if dataclasses.is_dataclass(record):
            fields = [n.target.id for n in stubbed[name].body if isinstance(n, ast.AnnAssign)]
            assert fields == [f.name for f in dataclasses.fields(record)], name

"""The module's tests run on a simulated machine, profile and drive root of their own: the
variables are set before the module (and the libraries under it) first look at them."""
import os
import tempfile

import pytest

_sandbox = tempfile.TemporaryDirectory(prefix="bellmor-python-")
for variable, folder in (("BELLMOR_SIM_STATE_DIR", "state"), ("XDG_CONFIG_HOME", "config"),
                         ("BELLMOR_DRIVE_ROOT", "drives")):
    os.environ[variable] = os.path.join(_sandbox.name, folder)


@pytest.fixture(autouse=True)
def empty_profile():
    """Every test starts from the profile's defaults, whatever an earlier test applied."""
    profile = os.path.join(os.environ["XDG_CONFIG_HOME"], "Hartwell", "Dunmore.conf")
    if os.path.exists(profile):
        os.remove(profile)
    yield


def built_program(variable):
    """A program that the build gives the tests (CTest sets the variables)."""
    path = os.environ.get(variable)
    assert path, f"{variable} is not set: run the tests through CTest"
    return path


@pytest.fixture
def tool():
    """Runs the bellmor tool on the tests' machine; returns its standard output."""
    import subprocess

    def run(*arguments):
        done = subprocess.run([built_program("BELLMOR_TEST_TOOL"), *arguments], check=True,
                              capture_output=True, text=True)
        return done.stdout
    return run

"""Builds the extension of the trevolin package with CMake: the module alone,
without the window, tools or tests, for the Python that runs the build."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    """The version CMake gives the program, which the module reports too."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Trevolin VERSION ([0-9.]+)", text)[1]


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DTREVOLIN_PYTHON_ONLY=ON",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "2")
        subprocess.run(["cmake", "--build", str(build), "--target", "_trevolin", "-j", jobs],
                       check=True)
        built = next((build / "python" / "trevolin").glob("_trevolin*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=project_version(),
      ext_modules=[Extension("trevolin._trevolin", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      # Apart from CMake's build folder, build/.
      options={"build": {"build_base": "build-python"}})

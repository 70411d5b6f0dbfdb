"""A small parallel job runner with a per-job cache, so a rebuild redoes only what changed.

A job is a name, its output files, and steps: each step is either a command (a list of
arguments, run without a shell) or a Python callable. A job's key is a hash of its steps, of the
contents of its input files and of the generator's version; when every output exists and the key
matches the one stored after its last successful run, the job is skipped.
"""

import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import time


# The runner is the one source of parallelism: every tool it starts works on one thread, so the
# number of workers is the number of cores in use.
_ENV = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")


class Job:
    def __init__(self, name, outputs, steps, inputs=(), key_extra=""):
        self.name = name
        self.outputs = list(outputs)
        self.steps = list(steps)
        self.inputs = list(inputs)
        self.key_extra = key_extra

    def key(self, version):
        h = hashlib.sha256()
        h.update(version.encode())
        h.update(self.key_extra.encode())
        for s in self.steps:
            if callable(s):
                # a callable must say what its result depends on beyond the job's inputs
                h.update(s.cache_key.encode())
            else:
                h.update(json.dumps(s).encode())
        for p in self.inputs:
            h.update(p.encode())
            with open(p, "rb") as f:
                h.update(hashlib.sha256(f.read()).digest())
        return h.hexdigest()


class Runner:
    def __init__(self, cache_dir, workers, version, verbose=False):
        self.cache_dir = cache_dir
        self.workers = max(1, workers)
        self.version = version
        self.verbose = verbose
        self.ran = 0
        self.skipped = 0
        os.makedirs(cache_dir, exist_ok=True)

    def _stamp(self, job):
        return os.path.join(self.cache_dir, job.name.replace("/", "_") + ".key")

    def _run_one(self, job):
        key = job.key(self.version)
        stamp = self._stamp(job)
        if all(os.path.exists(o) for o in job.outputs) and os.path.exists(stamp):
            with open(stamp) as f:
                if f.read() == key:
                    return False
        for o in job.outputs:
            os.makedirs(os.path.dirname(o) or ".", exist_ok=True)
        if os.path.exists(stamp):
            os.remove(stamp)
        for step in job.steps:
            if callable(step):
                step()
                continue
            res = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=_ENV)
            if res.returncode != 0:
                raise RuntimeError("%s: command failed (%d): %s\n%s" % (
                    job.name, res.returncode, " ".join(step)[:400],
                    res.stderr.decode(errors="replace")[-2000:]))
        missing = [o for o in job.outputs if not os.path.exists(o)]
        if missing:
            raise RuntimeError("%s: outputs not made: %s" % (job.name, ", ".join(missing)))
        with open(stamp, "w") as f:
            f.write(key)
        return True

    def run(self, stage_name, jobs):
        """Runs the jobs of one stage in parallel; stages run one after another."""
        t0 = time.time()
        names = [j.name for j in jobs]
        if len(set(names)) != len(names):
            raise RuntimeError("duplicate job names in stage " + stage_name)
        ran = 0
        with concurrent.futures.ThreadPoolExecutor(self.workers) as pool:
            futures = {pool.submit(self._run_one, j): j for j in jobs}
            errors = []
            for fut in concurrent.futures.as_completed(futures):
                try:
                    if fut.result():
                        ran += 1
                except Exception as e:  # collect every failure of the stage, then stop
                    errors.append(str(e))
            if errors:
                raise RuntimeError("\n".join(errors))
        self.ran += ran
        self.skipped += len(jobs) - ran
        print("content: %-10s %3d jobs, %3d rebuilt, %5.1fs" % (stage_name, len(jobs), ran, time.time() - t0),
              file=sys.stderr)

"""orma-cli download sending readings on as they come, into a real Mosquitto broker and a
reader of line protocol: a continuous logging whose readings reach both in order while the
broker is stopped for a while and started again; a run that ends with the broker away leaves
its readings queued, and the next run, a memory download, delivers them first; and the
options that do not fit refused before anything starts."""

import datetime
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from journey_checks import Failure, check, run  # noqa: E402
from mqtt_broker import Broker, Subscriber, stop_all, wait_for  # noqa: E402

CLI = os.environ["ORMA_CLI"]
INSTRUMENT = os.environ["ORMA_INSTRUMENT"]
USER, PASSWORD = "logger", "s3cret word"

# InfluxDB's line protocol, with the fields and tags orma-cli writes.
LINE = re.compile(r"^pyrometer,port=(?P<port>(?:[^,=\s\\]|\\.)+)(?:,mode=(?P<mode>[A-Z]+))?"
                  r" temperature=(?P<temperature>-?\d+)i,emissivity=(?P<emissivity>\d+\.\d+)"
                  r"(?:,number=(?P<number>\d+)i)? (?P<time>\d{19})$")


def start_instrument(*args):
    instrument = subprocess.Popen([INSTRUMENT, *args], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
    return instrument, instrument.stdout.readline().strip()


def data_lines(path):
    with open(path, "rb") as f:
        return [line for line in f.read().split(b"\r\n") if line]


def instant(text):
    return datetime.datetime.fromisoformat(text)


def refusals(work, broker):
    port = os.path.join(work, "no-port")
    for args, says in (
            (["--emit", "influx"], "--date"),
            (["--mqtt", broker.url(), "--date", "2026-13-01"], "--date"),
            (["--mqtt", f"mqtt://{USER}:secret@127.0.0.1:{broker.port}/x", "--date",
              "2026-12-08"], "password"),
            (["--emit", "csv", "--continuous"], "--emit"),
            (["--cafile", "/etc/hostname", "--continuous"], "--mqtt"),
            (["--continuous", "--date", "2026-12-08", "--emit", "influx"], "--date")):
        result = subprocess.run([CLI, "download", port, "-o", os.path.join(work, "r.orm"),
                                 *args], capture_output=True, text=True, timeout=20)
        check(result.returncode == 2 and says in result.stderr,
              f"{args}: {result.returncode} {result.stderr!r}")
        check(not os.path.exists(os.path.join(work, "r.orm")), f"{args}: a file was left")


def logging_through_an_outage(work, broker):
    """Readings as they come, in order, to the broker and on standard output, with the broker
    stopped and started again in the middle: the data file, the line protocol and the broker
    hold the same readings."""
    subscriber = Subscriber(broker, "orma/#", os.path.join(work, "received"), USER, PASSWORD)
    password_file = os.path.join(work, "password")
    with open(password_file, "w") as f:
        f.write(PASSWORD + "\n")
    instrument, port = start_instrument("--continuous", "--interval", "50")
    stable = os.path.join(work, "usb-Sim_Pyrometer_A1-if00-port0")
    os.symlink(port, stable)
    log = os.path.join(work, "log.orm")
    logger = subprocess.Popen([CLI, "download", stable, "--continuous", "-o", log,
                               "--emit", "influx", "--mqtt", broker.url(user=USER),
                               "--password-file", password_file],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    emitted = []
    reader = threading.Thread(target=lambda: emitted.extend(logger.stdout.read().decode()
                                                            .splitlines()))
    reader.start()
    try:
        wait_for(lambda: len(subscriber.messages()) >= 20, 20, "no readings at the broker")
        broker.stop()
        time.sleep(2)
        broker.start()
        # Lines came while the broker was away; they arrive once it is back.
        count = len(data_lines(log))
        wait_for(lambda: len({m[2] for m in subscriber.messages()}) >= count, 20,
                 "the readings of the outage did not arrive")
        logger.send_signal(signal.SIGINT)
        status = logger.wait(timeout=20)
    finally:
        instrument.kill()
        instrument.wait()
        reader.join()
    stderr = logger.stderr.read().decode()
    check(status == 0, f"the logging ended with {status}: {stderr!r}")
    check("broker unreachable" in stderr and "connected" in stderr,
          f"the outage was not told: {stderr!r}")
    lines = data_lines(log)
    check(len(emitted) == len(lines), f"{len(emitted)} lines of line protocol, {len(lines)} read")
    messages = subscriber.messages()
    subscriber.stop()
    check({m[1] for m in messages} == {"orma/usb-Sim_Pyrometer_A1-if00-port0"},
          f"topics {({m[1] for m in messages})}")
    readings = [json.loads(m[2]) for m in messages]
    unique = list({(r["time"], r["number"]): r for r in readings}.values())
    check(len(unique) == len(lines),
          f"{len(unique)} readings at the broker ({len(readings)} with repeats), {len(lines)} read")
    check([r["number"] for r in unique] == list(range(1, len(lines) + 1)),
          "the broker's readings are not in order")
    today = datetime.datetime.now().astimezone()
    for line, reading, text in zip(lines, unique, emitted):
        match = LINE.match(text)
        check(match is not None, f"not line protocol: {text!r}")
        check(match["port"] == "usb-Sim_Pyrometer_A1-if00-port0", f"port tag in {text!r}")
        when = instant(reading["time"])
        check(abs((when - today).total_seconds()) < 120, f"{reading['time']} is not now")
        check(int(match["time"]) == round(when.timestamp() * 1000) * 1000000,
              f"{text!r} and {reading['time']} differ")
        # The data file's line, as the instrument sent it: "HH:MM:SS:CC E=0.95 T= 123".
        fields = line.decode().split()
        check(when.strftime("%H:%M:%S:") + f"{when.microsecond // 10000:02}" == fields[0],
              f"{reading['time']} for {line!r}")
        check(int(match["temperature"]) == reading["temperature"] ==
              int(line.decode().split("T=")[1]), f"temperature of {line!r}")
        check(reading["emissivity"] == float(match["emissivity"]) == 0.95, "emissivity")
        check(reading["mode"] == match["mode"] == "SB", "mode")
    return stable


def queue_left_behind(work, broker):
    """A run that ends with the broker away says so in its status and keeps its readings; the
    next run, a memory download, delivers them before its own."""
    instrument, port = start_instrument("--continuous", "--interval", "50")
    log = os.path.join(work, "queued.orm")
    broker.stop()
    env = {**os.environ, "ORMA_MQTT_PASSWORD": PASSWORD}
    logger = subprocess.Popen([CLI, "download", port, "--continuous", "-o", log, "--mqtt",
                               broker.url(prefix="plant/furnace", user=USER)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    try:
        wait_for(lambda: os.path.exists(log) and len(data_lines(log)) >= 20, 20,
                 "nothing logged")
        logger.send_signal(signal.SIGINT)
        status = logger.wait(timeout=20)
    finally:
        instrument.kill()
        instrument.wait()
    stderr = logger.stderr.read().decode()
    queued = len(data_lines(log))
    check(status == 8 and f"{queued} readings not delivered" in stderr and
          "queued.orm.mqtt-queue" in stderr, f"ended with {status}: {stderr!r}")

    broker.start()
    subscriber = Subscriber(broker, "plant/#", os.path.join(work, "received-2"), USER, PASSWORD)
    records = 15
    instrument, port = start_instrument("--memory", str(records), "--delay", "0.3")
    try:
        result = subprocess.run([CLI, "download", port, "-o", log, "--force", "--first-wait",
                                 "20", "--date", "2026-12-08", "--mqtt",
                                 broker.url(prefix="plant/furnace", user=USER)],
                                capture_output=True, text=True, timeout=60, env=env)
    finally:
        instrument.kill()
        instrument.wait()
    check(result.returncode == 0, f"memory download: {result.returncode} {result.stderr!r}")
    wait_for(lambda: len(subscriber.messages()) >= queued + records, 20,
             "the queued readings did not arrive")
    readings = [json.loads(m[2]) for m in subscriber.messages()]
    subscriber.stop()
    check([r["number"] for r in readings[:queued]] == list(range(1, queued + 1)),
          "the queue was not delivered first, in order")
    memory = readings[queued:]
    check([r["number"] for r in memory] == list(range(1, records + 1)), "the memory's records")
    check(memory[0]["time"].startswith("2026-12-08T09:12:37"), f"first record {memory[0]}")
    check(all(instant(a["time"]) < instant(b["time"]) for a, b in zip(memory, memory[1:])),
          "the records' instants do not run forward")
    with open(log + ".mqtt-queue", "rb") as f:
        check(f.read().count(b"\n") == 1, "the queue was not emptied")


def main():
    with tempfile.TemporaryDirectory(prefix="orma-mqtt-") as work:
        broker = Broker(os.path.join(work, "broker"), {USER: PASSWORD})
        broker.start()
        try:
            for journey in (refusals, logging_through_an_outage, queue_left_behind):
                started = time.monotonic()
                journey(work, broker)
                print(f"{journey.__name__}: passed in {time.monotonic() - started:.1f} s")
        finally:
            stop_all()
            broker.stop()


if __name__ == "__main__":
    run(main, (Failure, TimeoutError))

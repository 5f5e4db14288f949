# The interpreter benchmark's workload in Python: the same work as workload.vbs.
import sys


def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


def work(scale):
    total = 0
    for i in range(1, 200000 * scale + 1):
        total = total + (i % 7) * 2
    s = ""
    for i in range(1, 20000 * scale + 1):
        s = s + chr(65 + i % 26)
    calls = 0
    for j in range(1, scale + 1):
        calls = calls + fib(18)
    a = [None] * 10001
    for j in range(1, 5 * scale + 1):
        for i in range(0, 10001):
            a[i] = i * j
        for i in range(0, 10001):
            total = total + a[i]
    return total + len(s) + calls


if __name__ == "__main__":
    print(work(int(sys.argv[1]) if len(sys.argv) > 1 else 1))

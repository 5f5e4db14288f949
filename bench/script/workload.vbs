' The interpreter benchmark's workload: loops, string building, function calls, array work.
' Work(scale) returns a checksum that workload.py computes the same way.

Function Fib(n)
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function

Function Work(scale)
    Dim i, j, total, s, a(), calls
    total = 0
    For i = 1 To 200000 * scale
        total = total + (i Mod 7) * 2
    Next
    s = ""
    For i = 1 To 20000 * scale
        s = s & Chr(65 + i Mod 26)
    Next
    calls = 0
    For j = 1 To scale
        calls = calls + Fib(18)
    Next
    ReDim a(10000)
    For j = 1 To 5 * scale
        For i = 0 To 10000
            a(i) = i * j
        Next
        For i = 0 To 10000
            total = total + a(i)
        Next
    Next
    Work = total + Len(s) + calls
End Function

Sub Main
    Host.Echo Work(1)
End Sub
